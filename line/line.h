// Umbrella header of the line filter: its handler, the automaton its
// constituents compile to, the automaton's diagram, and its matcher and
// evaluation.
#pragma once

#include "line/automaton.h"
#include "line/diagram.h"
#include "line/evaluate.h"
#include "line/match.h"
#include "line/parse.h"
