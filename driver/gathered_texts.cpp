// Gathering texts into as few pieces as their places in memory allow.

#include "driver/gathered_texts.h"

namespace orvanta::zol {

void GatheredTexts::add(std::string_view text) {
    if (!pieces_.empty()) {
        iovec& last = pieces_.back();
        if (static_cast<const char*>(last.iov_base) + last.iov_len == text.data()) {
            last.iov_len += text.size();
            return;
        }
    }
    pieces_.push_back(iovec{const_cast<char*>(text.data()), text.size()});
}

}  // namespace orvanta::zol
