// Writing gathered texts with as few writev calls as the system allows.

#include "driver/gathered_texts.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <unistd.h>

namespace orvanta::zol {

namespace {

// At most this much goes to one writev: single calls of tens of megabytes
// now and then took several times as long as the same bytes in calls of a
// megabyte.
constexpr std::size_t maxBytesPerCall = std::size_t{1} << 20;

// How many pieces from `next` one call takes: up to IOV_MAX and
// maxBytesPerCall, and at least one, however large.
int piecesPerCall(const iovec* next, std::size_t left) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    while (count < left && count < IOV_MAX && (count == 0 || bytes + next[count].iov_len <= maxBytesPerCall))
        bytes += next[count++].iov_len;
    return static_cast<int>(count);
}

// Moves past `count` bytes written.
void skip(iovec*& next, std::size_t& left, std::size_t count) {
    while (left > 0 && count >= next->iov_len) {
        count -= next->iov_len;
        ++next;
        --left;
    }
    if (count > 0) {
        next->iov_base = static_cast<char*>(next->iov_base) + count;
        next->iov_len -= count;
    }
}

}  // namespace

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

int GatheredTexts::write(std::FILE* file) {
    if (pieces_.empty()) return 0;
    errno = 0;
    int error = std::fflush(file) == 0 ? 0 : (errno != 0 ? errno : EIO);
    const int fd = ::fileno(file);
    iovec* next = pieces_.data();
    std::size_t left = pieces_.size();
    while (error == 0 && left > 0) {
        const ssize_t count = ::writev(fd, next, piecesPerCall(next, left));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) error = errno;
        else if (count == 0) error = EIO;
        else skip(next, left, static_cast<std::size_t>(count));
    }
    pieces_.clear();
    return error;
}

}  // namespace orvanta::zol
