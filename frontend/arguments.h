// Operations on arguments that several filters share. (Parser::parseConstantRange
// is declared with the parser.)
#pragma once

#include <memory>

#include "ast/node.h"

namespace orvanta::zol {

// Gives a Piece variable its Piece value back where a piece is wanted: when
// `node`, seen through parentheses and through braces around one filter from
// which no definition was dropped, is a PieceIDToSetConversionNode, the
// conversion is replaced by the variable's reference and the wrappers passed
// take type Piece. Anything else is left as it is. Reports nothing.
void unwrapPieceIdConversion(std::unique_ptr<ZOLNode>& node);

}  // namespace orvanta::zol
