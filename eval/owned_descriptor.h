// A descriptor kept by the code that opened it until it has its lasting
// owner: closed when this goes, unless released to that owner first. An
// allocation that fails between the open and the hand-over (the entry that
// will own the descriptor, a string it is read into) then leaves no
// descriptor open that nobody owns.
#pragma once

#include <unistd.h>

#include <utility>

namespace orvanta::zol {

class OwnedDescriptor {
public:
    // `fd` may be -1: nothing is owned then.
    explicit OwnedDescriptor(int fd) : fd_(fd) {}
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    // The descriptor, for its new owner to close.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace orvanta::zol
