// MatchRecord: a position of a game at which the query's root was true, with
// the value it had there.
#pragma once

#include "values/value.h"

namespace orvanta {
class AnnotatedGameTreeNode;
}  // namespace orvanta

namespace orvanta::zol {

struct MatchRecord {
    AnnotatedGameTreeNode* node = nullptr;  // not owned: a node of the current game
    Value value;
};

}  // namespace orvanta::zol
