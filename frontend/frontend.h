// Umbrella header of the query front end: tokens and their tables, piece
// designators, the parser with its handler classes and registry, binding
// powers, diagnostics, and the operators and comparisons.
#pragma once

#include "frontend/binding_powers.h"
#include "frontend/designator.h"
#include "frontend/diagnostic.h"
#include "frontend/handler.h"
#include "frontend/handler_registry.h"
#include "frontend/operators.h"
#include "frontend/parser.h"
#include "frontend/tokens.h"
#include "frontend/type_set.h"
