// Parser set-up between parses.

#include "frontend/parser.h"

namespace orvanta::zol {

void Parser::reset() {
    instantiations.clear();
    cursor = 0;
    position = 0;
    source = QuerySource{};
}

}  // namespace orvanta::zol
