// Umbrella header of the query front end: tokens and their tables, piece
// designators, the parser with its handler classes and registry, binding
// powers and diagnostics.
#pragma once

#include "frontend/binding_powers.h"
#include "frontend/designator.h"
#include "frontend/diagnostic.h"
#include "frontend/handler.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"
#include "frontend/tokens.h"
