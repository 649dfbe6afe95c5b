// The files of a run. The one place where files are compared by identity.
// What cutBack reaches is async-signal-safe: atomics, stat, fstat, open,
// ftruncate, truncate (a system call, as ftruncate is), lseek, close, poll,
// writev and strerrordesc_np (a lookup in a table of constant texts).

#include "driver/run_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "chess/echo_text.h"
#include "eval/owned_descriptor.h"

namespace orvanta::zol {

// A file's status and its identity.
struct FileStatus {
    struct stat status;
    FileIdentity identity;
};

namespace {

// The reasons a file is refused.
constexpr const char* sameAsInput = "same file as the PGN input";
constexpr const char* sameAsStandardOutput = "same file as standard output";
constexpr const char* sameAsStandardError = "same file as standard error";
constexpr const char* sameAsOutput = "same file as an output file";
constexpr const char* sameAsStream = "same file as one written by 'writefile'";
constexpr const char* sameAsQuery = "same file as the query file";

constexpr unsigned standardStreamUses = StandardOutputUse | StandardErrorUse;

// The status of the file `name` reaches, or of the file open on `fd`; false
// with errno set when it cannot be read.
bool statusOf(const char* name, FileStatus& file) {
    if (::stat(name, &file.status) != 0) return false;
    file.identity = FileIdentity{file.status.st_dev, file.status.st_ino};
    return true;
}
bool statusOf(int fd, FileStatus& file) {
    if (::fstat(fd, &file.status) != 0) return false;
    file.identity = FileIdentity{file.status.st_dev, file.status.st_ino};
    return true;
}

FileKind kindOf(const FileStatus& file) {
    const auto mode = file.status.st_mode;
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISFIFO(mode)) return FileKind::Pipe;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

// Whether what the run writes to a file of `kind` can come back to the run
// as it reads the file: not through a device, nor a socket, whose reader is
// its peer.
bool readsBack(FileKind kind) { return kind == FileKind::Regular || kind == FileKind::Pipe; }

// Whether `fd` was opened for writing.
bool writable(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// `fd`, or a copy of it above the standard descriptors: a file of the run at
// 0, 1 or 2 would be read or written as a standard stream.
int aboveStandard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

int openRetrying(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return aboveStandard(fd);
}

void closeKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

// How many closed output files may be held at once: a quarter of the
// descriptors the process may open, so that the others stay free for what
// else the run opens (command pipes, readfile, writefile, open outputs).
std::size_t holdsOfClosedOutputsAllowed() {
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur / 4);
}

// "/proc/self/fd/N", the name that opens the file of descriptor N anew,
// made without the C library's formatting, which a signal handler must not
// call.
class DescriptorPath {
public:
    explicit DescriptorPath(int fd) {
        static constexpr char prefix[] = "/proc/self/fd/";
        std::memcpy(text_, prefix, sizeof prefix - 1);
        char digits[12];
        int count = 0;
        do digits[count++] = static_cast<char>('0' + fd % 10);
        while ((fd /= 10) > 0);
        char* out = text_ + sizeof prefix - 1;
        while (count > 0) *out++ = digits[--count];
        *out = '\0';
    }
    const char* c_str() const { return text_; }

private:
    char text_[32];
};

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether `status` shows the status data of a file let go.
bool shows(const FileStatus& status, const StatusData& data) {
    return status.status.st_size == data.size && status.status.st_mtim == data.modified &&
           status.status.st_ctim == data.changed;
}

// `path` opened with `flags` where it reaches the file of `identity` once
// open; -1 with errno set otherwise (ENOENT: another file is there).
int openWhereStill(const std::string& path, const FileIdentity& identity, int flags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags);
    FileStatus status;
    if (fd < 0 || (statusOf(fd, status) && status.identity == identity)) return fd;
    ::close(fd);
    errno = ENOENT;
    return -1;
}

// An O_PATH descriptor on the file open on `fd`, which holds the file
// without reading or writing it: by /proc/self/fd, or where /proc is missing
// by `path` while that reaches `identity`, which `fd` holds. -1 with errno
// set when neither gives one.
int openHold(int fd, const FileIdentity& identity, const std::string& path) {
    const int hold = openRetrying(DescriptorPath(fd).c_str(), O_PATH | O_CLOEXEC);
    if (hold >= 0 || outOfDescriptors(errno)) return hold;
    return aboveStandard(openWhereStill(path, identity, O_PATH | O_CLOEXEC));
}

// What a name reaches, to the cut of a file the run knows: that file, the
// same file changed since it was let go (by another program: no longer the
// run's), or another file.
enum class Reached { File, Changed, Another };

Reached reached(const FileStatus& status, const FileIdentity& identity, const StatusData* data) {
    if (status.identity != identity) return Reached::Another;
    return data == nullptr || shows(status, *data) ? Reached::File : Reached::Changed;
}

// The error of a cut that found `what` at the name: 0 for a file changed
// since, which is not the run's to cut.
int cutErrorOf(Reached what) { return what == Reached::Another ? RunFile::anotherFileAtName : 0; }

// At most this much goes to one writev: single calls of tens of megabytes
// now and then took several times as long as the same bytes in calls of a
// megabyte. A piece is never split between calls, however large.
constexpr std::size_t maxBytesPerCall = std::size_t{1} << 20;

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

// Writes all of `count` pieces to `fd`, moving `pieces` past what is
// written. 0, or the error number.
int writeAll(int fd, iovec* pieces, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::writev(fd, pieces, piecesPerCall(pieces, count));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        skip(pieces, count, static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes all of `text` to `fd`: one call unless the system takes part of
// it. 0, or the error number.
int writeAll(int fd, std::string_view text) {
    if (text.empty()) return 0;
    iovec piece{const_cast<char*>(text.data()), text.size()};
    return writeAll(fd, &piece, 1);
}

// Makes the file of `fd`, opened for writing and decided on, one that every
// write goes to the end of (`append`) or empty (a regular file); false with
// errno set when that fails. The open itself neither appends nor empties:
// the descriptor must show first which file it reached.
bool appendOrEmpty(int fd, bool append, const FileStatus& status) {
    if (append) return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND) == 0;
    return kindOf(status) != FileKind::Regular || status.status.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

// Whether console text must not go to `file`: it is the PGN input.
bool onInput(const RunFile* file) {
    return file != nullptr && readsBack(file->kind) && (file->uses.load() & InputUse) != 0;
}

}  // namespace

RunFiles::~RunFiles() { clear(); }

void RunFiles::fillClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, which is `fd`: those below it are open.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void RunFiles::begin() {
    clear();
    const MutexLock lock(mutex_);
    outputFailed_.store(false);
    standardOutputError_ = 0;
    unreadStream_ = {};
    holdsAllowed_ = holdsOfClosedOutputsAllowed();
    // Any descriptor takes a place in the table; one on the root directory
    // can always be had.
    reserve_.store(openRetrying("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        // A stream open only for reading takes nothing: standard output's
        // text goes to standard error, and standard error is never made one
        // with it. One whose status cannot be read is made one with nothing,
        // takes no games and ends a run that would open files
        // (standardStreamUnread); standard output still takes the console's
        // text until then.
        FileStatus status;
        const bool canWrite = writable(fd);
        const bool unread = canWrite && !statusOf(fd, status);
        if (unread && unreadStream_.fd < 0) unreadStream_ = {fd, errno};
        if (!canWrite || unread) {
            if (fd == STDOUT_FILENO) {
                if (!canWrite) outputFailed_.store(true);
                standardOutputError_ = unread ? unreadStream_.error : EBADF;
            }
            continue;
        }
        const unsigned use = fd == STDOUT_FILENO ? StandardOutputUse : StandardErrorUse;
        RunFile* file = find(status);
        if (file == nullptr) {
            file = &enter(status.identity, kindOf(status), "", use);
            file->fd.store(fd);
        } else {
            // Two opens of one regular file would each write at an offset
            // of their own, over each other's text: standard error writes
            // through standard output's from now on.
            file->uses.fetch_or(use);
            if (file->kind == FileKind::Regular) ::dup2(file->fd.load(), fd);
        }
        (fd == STDOUT_FILENO ? standardOutput_ : standardError_) = file;
    }
}

RunFiles::UnreadStream RunFiles::standardStreamUnread() const {
    const MutexLock lock(mutex_);
    return unreadStream_;
}

int RunFiles::enterQueryFile(int fd, const std::string& path) {
    const MutexLock lock(mutex_);
    FileStatus status;
    if (!statusOf(fd, status)) return errno;
    return enterHeld(fd, status, path, QueryUse);
}

const char* RunFiles::enterInput(int& fd, const std::string& path) {
    fd = aboveStandard(fd);
    const MutexLock lock(mutex_);
    RunFile* known = nullptr;
    FileStatus status;
    const Verdict verdict = decideDescriptor(fd, InputUse, known, status);
    if (verdict.action == Verdict::Fail) return std::strerror(errno);
    if (const int error = enterHeld(fd, status, path, InputUse); error != 0) return std::strerror(error);
    return verdict.action == Verdict::Refuse ? verdict.reason : nullptr;
}

int RunFiles::enterHeld(int fd, const FileStatus& status, const std::string& path, unsigned use) {
    RunFile* known = find(status);
    // Held already for the whole run: by a hold, a standard stream or a
    // stream of writefile. An output file's descriptor may close before the
    // run ends, and one let go holds nothing: the file gets a hold of its
    // own. The hold of a closed output is kept from now on, never let go.
    if (known != nullptr) leaveClosedOutputs(*known);
    const bool held = known != nullptr && (known->hold.load() >= 0 ||
                                           (known->uses.load() & (standardStreamUses | StreamUse)) != 0);
    const int hold = held ? -1 : holdOf(status.identity, path, fd);
    if (!held && hold < 0) return errno;
    OwnedDescriptor newHold(hold);
    RunFile& file = knownOrEntered(known, status, path);
    file.uses.fetch_or(use);
    if (hold >= 0) {
        file.hold.store(newHold.release());
        file.standing.store(Standing::Held);
    }
    return 0;
}

RunFile* RunFiles::openOutput(const std::string& name, bool append, bool noclobber, const char*& refusal) {
    refusal = nullptr;
    const MutexLock lock(mutex_);
    RunFile* known = nullptr;
    Verdict verdict;
    if (name == "stdout") {
        known = standardOutput_;
        if (known == nullptr) {
            errno = standardOutputError_;
            return nullptr;
        }
        verdict = decide(known->uses.load(), known->kind, OutputUse);
    } else {
        verdict = decideName(name, OutputUse, known);
    }
    if (verdict.action == Verdict::Fail) return nullptr;
    if (verdict.action == Verdict::Refuse) {
        refusal = verdict.reason;
        return nullptr;
    }
    if (verdict.action == Verdict::Share && known != nullptr && known->fd.load() >= 0) return shareOutput(*known, name);
    // A file this run wrote, which the cache has closed since, is never
    // emptied a second time; nor is another file put at a name it wrote.
    // Asked before the open, whose O_EXCL it decides, as well as after it.
    const auto writtenBefore = [](const RunFile* file) {
        return file != nullptr && (file->uses.load() & OutputUse) != 0;
    };
    const bool openedBefore = openedOutputNames_.contains(name) || writtenBefore(known);
    const int exclusive = noclobber && !append && !openedBefore ? O_EXCL : 0;
    errno = 0;
    const int fd = openLettingGo(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | exclusive, 0666);
    if (fd < 0) return nullptr;
    FileStatus status;
    verdict = decideDescriptor(fd, OutputUse, known, status);
    if (verdict.action == Verdict::Fail) {
        closeKeepingErrno(fd);
        return nullptr;
    }
    if (verdict.action == Verdict::Refuse || (verdict.action == Verdict::Share && known->fd.load() >= 0)) {
        ::close(fd);
        if (verdict.action == Verdict::Share) return shareOutput(*known, name);
        refusal = verdict.reason;
        return nullptr;
    }
    const bool keep = append || openedBefore || writtenBefore(known);
    if (!appendOrEmpty(fd, keep, status)) {
        closeKeepingErrno(fd);
        return nullptr;
    }
    OwnedDescriptor opened(fd);
    RunFile* file = known;
    if (file == nullptr) {
        file = &enter(status.identity, kindOf(status), name, 0);
        file->kept.store(keep ? static_cast<off_t>(status.status.st_size) : 0);
    }
    file->uses.fetch_or(OutputUse);
    // Held by the descriptor from now on: a hold it had is let go after.
    file->fd.store(opened.release());
    file->standing.store(Standing::Held);
    if (leaveClosedOutputs(*file)) ::close(file->hold.exchange(-1));
    file->users_ = 1;
    openedOutputNames_.insert(name);
    return file;
}

RunFile* RunFiles::shareOutput(RunFile& file, const std::string& name) {
    openedOutputNames_.insert(name);
    file.uses.fetch_or(OutputUse);
    ++file.users_;
    return &file;
}

bool RunFiles::releaseOutput(RunFile& file) {
    const MutexLock lock(mutex_);
    if (--file.users_ > 0 || (file.uses.load() & standardStreamUses) != 0) return true;
    const int fd = file.fd.load();
    if (fd < 0) return true;
    // Held before the descriptor goes, so that a cut from a signal handler
    // always finds the one or the other: by a hold it has already (a device
    // that is the input too), by a stream of writefile (a device too), or by
    // a new hold while the closed outputs held are fewer than allowed. Past
    // that, or where it cannot be held, the file is let go at once, known by
    // the status data its descriptor shows: no hold is made only to be let
    // go of. One whose status data cannot be read either keeps that
    // descriptor as its hold.
    if (file.hold.load() < 0 && (file.uses.load() & StreamUse) == 0) {
        const int hold = closedOutputs_.size() < holdsAllowed_ ? holdOf(file.identity, file.path, fd) : -1;
        if (hold >= 0) {
            file.hold.store(hold);
            file.closed_ = closedOutputs_.insert(closedOutputs_.end(), &file);
            file.closedOutput_ = true;
        } else if (!knowByStatusData(file, fd)) {
            file.hold.store(fd);
            file.fd.store(-1);
            return true;
        }
    }
    file.fd.store(-1);
    return ::close(fd) == 0;
}

int RunFiles::openStream(const std::string& name, bool append, const char*& refusal) {
    refusal = nullptr;
    const MutexLock lock(mutex_);
    RunFile* known = nullptr;
    Verdict verdict = decideName(name, StreamUse, known);
    if (verdict.action == Verdict::Fail) return -1;
    if (verdict.action == Verdict::Refuse) {
        refusal = verdict.reason;
        return -1;
    }
    errno = 0;
    const int fd = openRetrying(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    FileStatus status;
    verdict = decideDescriptor(fd, StreamUse, known, status);
    if (verdict.action == Verdict::Fail) {
        closeKeepingErrno(fd);
        return -1;
    }
    if (verdict.action == Verdict::Refuse) {
        ::close(fd);
        refusal = verdict.reason;
        return -1;
    }
    if (!appendOrEmpty(fd, append, status)) {
        closeKeepingErrno(fd);
        return -1;
    }
    OwnedDescriptor opened(fd);
    RunFile& file = knownOrEntered(known, status, name);
    file.uses.fetch_or(StreamUse);
    // The stream holds the file until the run ends: a device output let go
    // of is held again.
    Standing letGo = Standing::LetGo;
    file.standing.compare_exchange_strong(letGo, Standing::Held);
    return opened.release();
}

int RunFiles::openForReading(const std::string& name, const char*& refusal) {
    refusal = nullptr;
    RunFile* known = nullptr;
    Verdict verdict;
    {
        const MutexLock lock(mutex_);
        verdict = decideName(name, ReadUse, known);
    }
    if (verdict.action == Verdict::Fail) return -1;
    if (verdict.action == Verdict::Refuse) {
        refusal = verdict.reason;
        return -1;
    }
    // Not under the table's lock: the open of a FIFO waits for its writer.
    errno = 0;
    const int fd = openRetrying(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    FileStatus status;
    {
        const MutexLock lock(mutex_);
        verdict = decideDescriptor(fd, ReadUse, known, status);
    }
    if (verdict.action == Verdict::Open || verdict.action == Verdict::Share) return fd;
    closeKeepingErrno(fd);
    refusal = verdict.reason;
    return -1;
}

int RunFiles::write(RunFile& file, iovec* pieces, std::size_t count) {
    const int error = writeAll(file.fd.load(), pieces, count);
    if (error != 0 && &file == standardOutput_) outputFailed_.store(true);
    return error;
}

void RunFiles::writeConsole(std::string_view text) {
    const std::lock_guard<std::mutex> lock(consoleLock_);
    if (!outputFailed_.load() && !onInput(standardOutput_)) {
        if (writeAll(STDOUT_FILENO, text) == 0) return;
        outputFailed_.store(true);
    }
    if (!onInput(standardError_)) static_cast<void>(writeAll(STDERR_FILENO, text));
}

void RunFiles::writeMark(std::string_view mark) {
    if (!marksLeftOut()) static_cast<void>(writeAll(STDERR_FILENO, mark));
}

bool RunFiles::marksLeftOut() const {
    const RunFile* error = standardError_;
    return error != nullptr && error->kind != FileKind::Other && (error->uses.load() & OutputUse) != 0;
}

bool RunFiles::standardOutputOnInput() const { return onInput(standardOutput_); }

void RunFiles::cutBack(RunFile& file) {
    if (file.kind != FileKind::Regular) return;
    const int fd = file.fd.load();
    if (fd < 0) {
        file.cutFailure.store(cutClosed(file));
        return;
    }
    // The run fails all the same should this fail. The offset goes back
    // too: text written after the cut (console text on a standard stream's
    // file) leaves no hole.
    const off_t kept = file.kept.load();
    file.cutFailure.store(::ftruncate(fd, kept) == 0 ? 0 : errno);
    static_cast<void>(::lseek(fd, kept, SEEK_SET));
}

int RunFiles::cutClosed(RunFile& file) {
    const off_t kept = file.kept.load();
    // Held by the descriptor of its last write, or by a hold, which keeps
    // the file's inode, so the file the run wrote is the only one with its
    // identity: cut through that descriptor, else (an O_PATH hold, which
    // cannot: EBADF) through /proc/self/fd of the hold, which takes no
    // descriptor, or where /proc is missing by its name while that reaches
    // the held file.
    const int hold = file.hold.load();
    int error = 0;
    int fd = -1;
    if (hold >= 0) {
        if (::ftruncate(hold, kept) == 0) return 0;
        if (errno != EBADF) return errno;
        if (::truncate(DescriptorPath(hold).c_str(), kept) == 0) return 0;
        if (errno != ENOENT) return errno;
        fd = reopenByName(file.path, file.identity, nullptr, error);
        if (fd < 0) return error;
        error = ::ftruncate(fd, kept) == 0 ? 0 : errno;
        ::close(fd);
        return error;
    }
    // One let go is reached by its name, where that shows its status data.
    // The cut changes what it shows, so it is known by device and inode from
    // before the cut on, unless a use meanwhile found it changed and
    // disowned it.
    if (file.standing.load() != Standing::LetGo) return 0;
    fd = reopenByName(file.path, file.identity, &file.letGo, error);
    if (fd < 0) return error;
    Standing letGo = Standing::LetGo;
    if (file.standing.compare_exchange_strong(letGo, Standing::CutBack) && ::ftruncate(fd, kept) != 0) error = errno;
    ::close(fd);
    return error;
}

int RunFiles::reopenByName(const std::string& path, const FileIdentity& identity, const StatusData* data,
                           int& error) {
    FileStatus status;
    if (path.empty() || !statusOf(path.c_str(), status)) {
        error = path.empty() ? ENOENT : errno;
        return -1;
    }
    if (const Reached what = reached(status, identity, data); what != Reached::File) {
        error = cutErrorOf(what);
        return -1;
    }
    // Not waiting on a FIFO put at the name meanwhile.
    constexpr int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && outOfDescriptors(errno)) {
        if (const int reserve = reserve_.exchange(-1); reserve >= 0) {
            ::close(reserve);
            fd = ::open(path.c_str(), flags);
        }
    }
    if (fd < 0 || !statusOf(fd, status)) {
        error = errno;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (const Reached what = reached(status, identity, data); what != Reached::File) {
        error = cutErrorOf(what);
        ::close(fd);
        return -1;
    }
    return fd;
}

void RunFiles::cutBack() {
    const int error = errno;
    for (RunFile* file = newest_.load(); file != nullptr; file = file->next_)
        if (file->dirty.load()) cutBack(*file);
    reportUncut();
    errno = error;
}

void RunFiles::reportUncut() {
    // Not on standard error's file where that is the input, nor where it
    // has taken no text for a second: a pipe that nobody reads must not
    // hold the end of a stopped run up.
    if (standardError_ == nullptr || onInput(standardError_)) return;
    for (RunFile* file = newest_.load(); file != nullptr; file = file->next_) {
        const int failure = file->dirty.load() ? file->cutFailure.load() : 0;
        if (failure == 0 || file->named.load()) continue;
        const char* reason = failure == RunFile::anotherFileAtName ? "another file is at its name"
                                                                   : ::strerrordesc_np(failure);
        if (reason == nullptr) reason = "Unknown error";
        iovec pieces[6];
        std::size_t count = 0;
        const auto add = [&](std::string_view text) {
            pieces[count++] = {const_cast<char*>(text.data()), text.size()};
        };
        // A standard stream's file has no name of its own: standard output's
        // is the output name "stdout".
        if (file->path.empty() && (file->uses.load() & StandardOutputUse) == 0) {
            add("Failed to cut back standard error: ");
        } else {
            const std::string_view name = file->path.empty() ? std::string_view("stdout") : file->path;
            const std::size_t shown = echoLength(name);
            add("Failed to cut back output file '");
            add(name.substr(0, shown));
            if (shown < name.size()) add("...");
            add("': ");
        }
        add(reason);
        add("\n");
        pollfd ready{STDERR_FILENO, POLLOUT, 0};
        int polled;
        do polled = ::poll(&ready, 1, 1000);
        while (polled < 0 && errno == EINTR);
        if (polled <= 0) return;
        static_cast<void>(writeAll(STDERR_FILENO, pieces, count));
        file->named.store(true);
    }
}

bool RunFiles::anythingToCutBack() const {
    for (const RunFile* file = newest_.load(); file != nullptr; file = file->next_)
        if (file->dirty.load() && file->kind == FileKind::Regular &&
            (file->fd.load() >= 0 || file->hold.load() >= 0 || file->standing.load() == Standing::LetGo))
            return true;
    return false;
}

RunFiles::Verdict RunFiles::decide(unsigned known, FileKind kind, unsigned use) {
    const auto refuse = [](const char* reason) { return Verdict{Verdict::Refuse, reason}; };
    const bool takesGames = (known & (standardStreamUses | OutputUse)) != 0;
    if (kind == FileKind::Other) return {use == OutputUse && takesGames ? Verdict::Share : Verdict::Open, nullptr};
    switch (use) {
    case InputUse:
        if (!readsBack(kind)) break;
        if ((known & StandardOutputUse) != 0) return refuse(sameAsStandardOutput);
        if ((known & StandardErrorUse) != 0) return refuse(sameAsStandardError);
        break;
    case OutputUse:
        if ((known & InputUse) != 0) return refuse(sameAsInput);
        if ((known & QueryUse) != 0) return refuse(sameAsQuery);
        if ((known & StreamUse) != 0) return refuse(sameAsStream);
        if (takesGames) return {Verdict::Share, nullptr};
        break;
    case StreamUse:
    case ReadUse:
        // A regular input may be read; a pipe's read would take the games.
        if ((known & InputUse) != 0 && (use == StreamUse || kind == FileKind::Pipe)) return refuse(sameAsInput);
        if (use == StreamUse && (known & QueryUse) != 0) return refuse(sameAsQuery);
        if ((known & StandardOutputUse) != 0) return refuse(sameAsStandardOutput);
        if ((known & StandardErrorUse) != 0) return refuse(sameAsStandardError);
        if ((known & OutputUse) != 0) return refuse(sameAsOutput);
        // Two streams of one file are the filter's promise; a read of a
        // pipe the run writes would wait for ever.
        if (use == ReadUse && (known & StreamUse) != 0 && kind == FileKind::Pipe) return refuse(sameAsStream);
        break;
    default:
        break;
    }
    return {Verdict::Open, nullptr};
}

RunFile* RunFiles::find(const FileStatus& status) {
    const auto found = index_.find(status.identity);
    if (found == index_.end()) return nullptr;
    RunFile* file = found->second;
    // A cut (from a signal handler too) may change it meanwhile.
    Standing letGo = Standing::LetGo;
    if (file->standing.load() != Standing::LetGo || shows(status, file->letGo) ||
        !file->standing.compare_exchange_strong(letGo, Standing::Disowned))
        return file;
    index_.erase(found);
    return nullptr;
}

RunFile& RunFiles::enter(const FileIdentity& identity, FileKind kind, std::string path, unsigned use) {
    auto file = std::make_unique<RunFile>(identity, kind, std::move(path));
    file->uses.store(use);
    file->next_ = newest_.load();
    index_.emplace(identity, file.get());
    RunFile* entered = file.release();
    newest_.store(entered);
    return *entered;
}

RunFile& RunFiles::knownOrEntered(RunFile* known, const FileStatus& status, const std::string& path) {
    return known != nullptr ? *known : enter(status.identity, kindOf(status), path, 0);
}

RunFiles::Verdict RunFiles::decideStatus(const FileStatus& status, unsigned use, RunFile*& known) {
    known = find(status);
    return decide(known != nullptr ? known->uses.load() : 0, kindOf(status), use);
}

RunFiles::Verdict RunFiles::decideDescriptor(int fd, unsigned use, RunFile*& known, FileStatus& status) {
    known = nullptr;
    if (!statusOf(fd, status)) return {Verdict::Fail, nullptr};
    return decideStatus(status, use, known);
}

RunFiles::Verdict RunFiles::decideName(const std::string& name, unsigned use, RunFile*& known) {
    known = nullptr;
    FileStatus status;
    // Nothing at the name: the open makes a new file, or fails.
    if (!statusOf(name.c_str(), status)) return {errno == ENOENT ? Verdict::Open : Verdict::Fail, nullptr};
    return decideStatus(status, use, known);
}

int RunFiles::openLettingGo(const char* name, int flags, mode_t mode) {
    int fd;
    while ((fd = openRetrying(name, flags, mode)) < 0 && outOfDescriptors(errno) && letGoOfOldestHold()) {
    }
    return fd;
}

int RunFiles::holdOf(const FileIdentity& identity, const std::string& path, int fd) {
    int hold;
    while ((hold = openHold(fd, identity, path)) < 0 && outOfDescriptors(errno) && letGoOfOldestHold()) {
    }
    return hold;
}

bool RunFiles::letGoOfOldestHold() {
    while (!closedOutputs_.empty()) {
        RunFile& file = *closedOutputs_.front();
        // One whose status data cannot be read keeps its hold, off the list;
        // one that a stream of writefile holds (a device) needs none.
        leaveClosedOutputs(file);
        if ((file.uses.load() & StreamUse) == 0 && !knowByStatusData(file, file.hold.load())) continue;
        ::close(file.hold.exchange(-1));
        return true;
    }
    return false;
}

bool RunFiles::leaveClosedOutputs(RunFile& file) {
    if (!file.closedOutput_) return false;
    closedOutputs_.erase(file.closed_);
    file.closedOutput_ = false;
    return true;
}

bool RunFiles::knowByStatusData(RunFile& file, int fd) {
    FileStatus status;
    if (!statusOf(fd, status)) return false;
    file.letGo = StatusData{status.status.st_size, status.status.st_mtim, status.status.st_ctim};
    file.standing.store(Standing::LetGo);
    return true;
}

void RunFiles::clear() {
    const MutexLock lock(mutex_);
    RunFile* file = newest_.exchange(nullptr);
    while (file != nullptr) {
        const int fd = file->fd.load();
        if (fd >= 0 && (file->uses.load() & standardStreamUses) == 0) ::close(fd);
        if (const int hold = file->hold.load(); hold >= 0) ::close(hold);
        delete std::exchange(file, file->next_);
    }
    if (const int reserve = reserve_.exchange(-1); reserve >= 0) ::close(reserve);
    index_.clear();
    openedOutputNames_.clear();
    closedOutputs_.clear();
    standardOutput_ = nullptr;
    standardError_ = nullptr;
}

}  // namespace orvanta::zol
