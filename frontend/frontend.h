// Umbrella header of the query front end: tokens and their tables, piece
// designators, and the parser.
#pragma once

#include "frontend/designator.h"
#include "frontend/parser.h"
#include "frontend/tokens.h"
