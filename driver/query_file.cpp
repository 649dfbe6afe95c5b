// Reading the query file.

#include "driver/query_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "chess/echo_text.h"
#include "driver/paths.h"
#include "driver/run_state.h"
#include "eval/owned_descriptor.h"

namespace orvanta::zol {

namespace {

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads the whole file behind `fd`; false with errno set when a read fails.
bool readAll(int fd, std::string& text) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string readQueryFile(const std::string& name, std::string& error) {
    std::string path = findInSearchPath(name, searchPath);
    errno = 0;
    int fd = openForReading(path);
    if (fd < 0 && name.find('.') == std::string::npos) {
        const int nameError = errno;
        const std::string withExtension = findInSearchPath(name + ".zol", searchPath);
        fd = openForReading(withExtension);
        // Where no file has the longer name, the reason is the name's own
        // ("Is a directory" for a folder); otherwise the messages name the
        // file that was tried last.
        if (fd < 0 && errno == ENOENT)
            errno = nameError;
        else
            path = withExtension;
    }
    // Closed as the query is returned, or as an allocation fails before.
    const OwnedDescriptor opened(fd);
    // No output or writefile file of the run may empty the query it runs.
    if (fd >= 0) {
        if (const int known = runFiles.enterQueryFile(fd, path); known != 0) {
            fd = -1;
            errno = known;
        }
    }
    std::string text;
    if (fd < 0 || !readAll(fd, text)) {
        error = "failed to open ZOL file '" + echoText(path) + "': " + std::strerror(errno);
        return {};
    }
    // Some editors start a UTF-8 file with a byte-order mark: the query, and
    // the count of its lines and columns, begins after it.
    if (text.starts_with(utf8ByteOrderMark)) text.erase(0, utf8ByteOrderMark.size());
    if (text.empty()) error = "ZOL file '" + echoText(path) + "' was empty";
    return text;
}

}  // namespace orvanta::zol
