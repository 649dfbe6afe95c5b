// Umbrella header of the syntax tree: the node base and kinds, the node
// classes by family, unparsing and the tree dump.
#pragma once

#include "ast/board.h"
#include "ast/designators.h"
#include "ast/dump.h"
#include "ast/fen.h"
#include "ast/functions.h"
#include "ast/leaves.h"
#include "ast/moves.h"
#include "ast/navigation.h"
#include "ast/node.h"
#include "ast/operators.h"
#include "ast/structure.h"
#include "ast/transforms.h"
#include "ast/unary.h"
#include "ast/unparse.h"
#include "ast/variables.h"
