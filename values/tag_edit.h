// TagEdit: a change of the tag section that a query asked for during a game.
// The driver applies the edits, in order, to the games it writes.
#pragma once

#include "values/zol_string.h"

namespace orvanta::zol {

struct TagEdit {
    ZolString name;
    ZolString value;  // empty for a removal
    bool remove = false;
};

}  // namespace orvanta::zol
