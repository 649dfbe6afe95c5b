// Texts bound for one file, to be written where they are with writev (the
// table of the run's files writes them, driver/run_files.h). Pieces that
// follow one another in memory, as the games a worker kept one after another
// do, become one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <sys/uio.h>

namespace orvanta::zol {

class GatheredTexts {
public:
    void add(std::string_view text);

    bool empty() const { return pieces_.empty(); }
    iovec* pieces() { return pieces_.data(); }
    std::size_t count() const { return pieces_.size(); }
    void clear() { pieces_.clear(); }

private:
    std::vector<iovec> pieces_;
};

}  // namespace orvanta::zol
