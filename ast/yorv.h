// The node class of `yorv`, which tests the markup of a Yorv endgame-study
// collection: a command word, the parameters of the award commands, and for
// a String command an optional search text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ast/node.h"
#include "values/zol_string.h"

namespace orvanta::zol {

// Static type: the command's (Boolean, Numeric or String), Boolean for a
// String command given a search text.
class YORVNode final : public ZOLNode {
public:
    YORVNode() : ZOLNode(NodeKind::YORV) {}
    void unparse(UnparseContext& context) const override;
    void dump(AstPrinter& printer, bool isLast) const override;

    // The search literal's text without its quotes; empty without one.
    ZolString searchText;
    std::uint32_t subtype = 0;  // the command's code, 0 to 40
    // Award commands only: which awards count and what is yielded.
    bool special = false;
    bool nonspecial = false;
    bool sortable = false;
    bool max = false;
    std::uint32_t awardKind = 0;  // 0 any, 1 prize, 2 hm, 3 commendation
    // The words after `yorv` as written ("sort" stored as "sortable"), a
    // search literal last with its quotes.
    std::vector<std::string> words;
};

}  // namespace orvanta::zol
