// The base unparse and joinStrings.

#include "ast/unparse.h"

#include "ast/node.h"

namespace orvanta::zol {

// Kinds that do not override unparse write this marker instead of query text.
void ZOLNode::unparse(UnparseContext& context) const { context.output += "<Unknown Node>"; }

// With ", " as separator, {"a","b","c"} gives "a, b, c", and a single part comes back unchanged.
std::string joinStrings(std::string_view separator, std::span<const std::string> parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

}  // namespace orvanta::zol
