// Texts bound for one file, written where they are with writev. Pieces that
// follow one another in memory, as the games a worker kept one after another
// do, are written as one.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include <sys/uio.h>

namespace orvanta::zol {

class GatheredTexts {
public:
    void add(std::string_view text);

    // Writes what was added to `file`, after what its stream holds, and
    // forgets it: 0 when all of it was written, else the error number.
    int write(std::FILE* file);

private:
    std::vector<iovec> pieces_;
};

}  // namespace orvanta::zol
