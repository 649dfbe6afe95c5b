// Umbrella header of the line filter: its handler, the automaton its
// constituents compile to, and the automaton's diagram.
#pragma once

#include "line/automaton.h"
#include "line/diagram.h"
#include "line/parse.h"
