// Umbrella header of the syntax tree: the node base and kinds, the node
// classes by family, unparsing and the tree dump.
#pragma once

#include "ast/arithmetic.h"
#include "ast/control.h"
#include "ast/designators.h"
#include "ast/dump.h"
#include "ast/find_echo.h"
#include "ast/functions.h"
#include "ast/leaves.h"
#include "ast/messages.h"
#include "ast/node.h"
#include "ast/operators.h"
#include "ast/positions.h"
#include "ast/sort.h"
#include "ast/strings.h"
#include "ast/structure.h"
#include "ast/tags.h"
#include "ast/transforms.h"
#include "ast/unary.h"
#include "ast/unparse.h"
#include "ast/variables.h"
