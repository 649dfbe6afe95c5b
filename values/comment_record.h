// CommentRecord: a text that the evaluation attaches to a position of the
// current game; the output writes it as a brace comment after the move that
// leads to that position.
#pragma once

#include <cstdint>

#include "values/position_entry.h"
#include "values/zol_string.h"

namespace orvanta::zol {

struct CommentRecord {
    // Which filter made it: 1 find; 2, 3, 4 echo; 5 and 6 consecutivemoves
    // (the first and the second position's line); 7 and 8 line (where a found
    // line starts and ends); 9 comment; 10 the "id:" marker of a position
    // inside a variation. The output treats every kind alike.
    std::int32_t kind = 0;
    ZolString text;
    PositionEntry where;  // the position the comment belongs to
};

}  // namespace orvanta::zol
