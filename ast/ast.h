// Umbrella header of the syntax tree: the node base and kinds, the node
// classes by family, unparsing and the tree dump.
#pragma once

#include "ast/designators.h"
#include "ast/dictionaries.h"
#include "ast/dump.h"
#include "ast/functions.h"
#include "ast/leaves.h"
#include "ast/node.h"
#include "ast/operators.h"
#include "ast/slices.h"
#include "ast/structure.h"
#include "ast/unary.h"
#include "ast/unparse.h"
#include "ast/variables.h"
