// The filters that reach outside the program: `readfile`, `writefile` and
// `commandpipe`, and the streams of `writefile`.
//
// The file filters do all their file work under the query's fileAccessMutex
// when it has one. A failure text is made under the lock, but the run-time
// error is raised after the lock is released, because raising it may render
// it under the console's lock, and no thread holds two such locks at once.

#include "eval/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast/ast.h"
#include "chess/echo_text.h"
#include "eval/cases.h"
#include "eval/command_pipes.h"
#include "eval/evaluate.h"
#include "eval/messages.h"
#include "eval/system_error.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

namespace {

// The lock of the query's file work: held when the query has a mutex.
std::unique_lock<std::mutex> lockFiles(const ParsedQuery& query) {
    if (query.fileAccessMutex == nullptr) return {};
    return std::unique_lock<std::mutex>(*query.fileAccessMutex);
}

// The UTF-8 text of a String value; nothing for any other value.
std::optional<std::string> stringOf(EvalContext& context, const ZOLNode& node, Game& game) {
    Value value;
    evaluate(value, context, node, game);
    if (value.type() != ValueType::String) return std::nullopt;
    return value.asString().toUtf8();
}

// The open calls take C strings, which a NUL byte would end early: the name
// would open another file than the query names.
constexpr const char* nulInName = "file name contains a NUL byte";

bool holdsNul(const std::string& name) { return name.find('\0') != std::string::npos; }

// The reasons a file is refused.
constexpr const char* sameAsInput = "same file as the PGN input";
constexpr const char* sameAsOutput = "same file as an output file";
constexpr const char* sameAsStream = "same file as one written by 'writefile'";

// The file `name` reaches, links followed; none where nothing is found.
std::optional<FileIdentity> identityOf(const std::string& name) {
    struct stat status;
    if (::stat(name.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

// The whole content of the file `name`; false with the failure text in
// `error`. A read that fails after the open (a directory) fails like the open,
// and so does an output file, known by the descriptor: the file looked at
// is the one that would be read. A pipe is looked at by its name first.
bool readWholeFile(WritefileStreams& streams, const std::string& name, std::string& content, std::string& error) {
    const std::string failure = "failed to open file '" + echoText(name) + "' for reading while evaluating 'readfile' filter: ";
    if (holdsNul(name)) {
        error = failure + nulInName;
        return false;
    }
    if (const char* refusal = streams.pipeReadRefusal(name)) {
        error = failure + refusal;
        return false;
    }
    errno = 0;
    int fd;
    do fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = failure + systemErrorText(errno);
        return false;
    }
    if (streams.isOutputFile(fd)) {
        ::close(fd);
        error = failure + sameAsOutput;
        return false;
    }
    constexpr std::size_t chunk = 65536;
    for (;;) {
        const std::size_t size = content.size();
        content.resize(size + chunk);
        const ssize_t n = ::read(fd, content.data() + size, chunk);
        content.resize(size + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = failure + systemErrorText(errno);
        break;
    }
    ::close(fd);
    return error.empty();
}

// The stream of `name`, opened at its first use; null with the failure text
// in `error` when it cannot be opened (the name is then not entered).
WritefileStream* streamOf(WritefileStreams& streams, const std::string& name, bool noclobber, std::string& error) {
    auto found = streams.find(name);
    if (found != streams.end()) return &found->second;
    const std::string failure = "failed to open file '" + echoText(name) + "' for writing while evaluating 'writefile' filter: ";
    if (holdsNul(name)) {
        error = failure + nulInName;
        return nullptr;
    }
    const char* refusal = nullptr;
    std::FILE* file = streams.openStreamFile(name, noclobber ? "ae" : "we", refusal);
    if (file == nullptr) {
        error = failure + (refusal != nullptr ? refusal : systemErrorText(errno));
        return nullptr;
    }
    return &streams.emplace(name, WritefileStream(file)).first->second;
}

// The file work of writefile, under the lock: false with the failure text in
// `error`, which stays empty for a stream that failed before.
bool writeUnderLock(const ParsedQuery& query, const std::string& name, const std::string& content,
                                   bool noclobber, std::string& error) {
    const std::unique_lock<std::mutex> lock = lockFiles(query);
    WritefileStream* stream = streamOf(*query.writefileStreams, name, noclobber, error);
    return stream != nullptr && !stream->failed() && stream->write(content, name, error);
}

}  // namespace

std::optional<FileIdentity> fileOrPipeOf(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

void WritefileStreams::refuseInput(const FileIdentity& input) {
    const std::lock_guard<std::mutex> lock(filesMutex_);
    input_ = input;
}

std::FILE* WritefileStreams::openStreamFile(const std::string& name, const char* mode, const char*& refusal) {
    const std::lock_guard<std::mutex> lock(filesMutex_);
    // Checked before the open, which would empty the file or append to it.
    refusal = streamRefusal(name);
    if (refusal != nullptr) return nullptr;
    errno = 0;
    std::FILE* file = std::fopen(name.c_str(), mode);
    if (file == nullptr) return nullptr;
    if (const std::optional<FileIdentity> opened = fileOrPipeOf(::fileno(file))) streamFiles_.insert(*opened);
    return file;
}

bool WritefileStreams::isOutputFile(int fd) {
    const std::optional<FileIdentity> file = fileOrPipeOf(fd);
    if (!file) return false;
    const std::lock_guard<std::mutex> lock(filesMutex_);
    return outputFiles_.count(*file) != 0;
}

const char* WritefileStreams::pipeReadRefusal(const std::string& name) {
    struct stat status;
    if (::stat(name.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) return nullptr;
    const FileIdentity named{status.st_dev, status.st_ino};
    const std::lock_guard<std::mutex> lock(filesMutex_);
    if (named == input_) return sameAsInput;
    return outputFiles_.count(named) != 0 ? sameAsOutput : nullptr;
}

const char* WritefileStreams::streamRefusal(const std::string& name) const {
    const std::optional<FileIdentity> named = identityOf(name);
    if (!named) return nullptr;
    if (named == input_) return sameAsInput;
    return outputFiles_.count(*named) != 0 ? sameAsOutput : nullptr;
}

const char* WritefileStreams::outputRefusal(const std::string& name) const {
    const std::optional<FileIdentity> named = identityOf(name);
    if (!named) return nullptr;
    if (named == input_) return sameAsInput;
    return streamFiles_.count(*named) != 0 ? sameAsStream : nullptr;
}

bool WritefileStreams::addOutputStream(std::FILE* stream, const char*& refusal) {
    const std::lock_guard<std::mutex> lock(filesMutex_);
    const std::optional<FileIdentity> file = fileOrPipeOf(::fileno(stream));
    refusal = file && streamFiles_.count(*file) != 0 ? sameAsStream : nullptr;
    if (refusal != nullptr) return false;
    if (file) outputFiles_.insert(*file);
    return true;
}

void WritefileStreams::addOutputFile(std::FILE* file) {
    if (const std::optional<FileIdentity> opened = fileOrPipeOf(::fileno(file))) outputFiles_.insert(*opened);
}

void WritefileStreams::clear() {
    std::map<std::string, WritefileStream>::clear();
    const std::lock_guard<std::mutex> lock(filesMutex_);
    input_.reset();
    outputFiles_.clear();
    streamFiles_.clear();
}

WritefileStream::WritefileStream(WritefileStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), failed_(other.failed_) {}

WritefileStream::~WritefileStream() {
    if (file_ != nullptr) std::fclose(file_);
}

bool WritefileStream::write(const std::string& bytes, const std::string& name, std::string& error) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        error = "failed to write file '" + name + "' while evaluating 'writefile' filter: " + systemErrorText(errno);
        return false;
    }
    if (std::fflush(file_) != 0) {
        failed_ = true;
        error = "failed to flush file '" + name + "' while evaluating 'writefile' filter: " + systemErrorText(errno);
        return false;
    }
    return true;
}

void evaluateReadfile(Value& out, EvalContext& context, const ReadfileNode& node, Game& game) {
    const ParsedQuery* query = context.query;
    if (query == nullptr || query->writefileStreams == nullptr) return;
    const std::optional<std::string> name = stringOf(context, *node.fileName, game);
    if (!name) {
        raiseRuntimeError(context, ReadfileOrigin,
                          "filename expresssion failed to match while evaluating 'readfile' filter", &node);
        return;
    }
    std::string content, error;
    bool read;
    {
        const std::unique_lock<std::mutex> lock = lockFiles(*query);
        read = readWholeFile(*query->writefileStreams, *name, content, error);
    }
    if (!read) {
        raiseRuntimeError(context, ReadfileOrigin, error, &node);
        return;
    }
    out = Value::makeString(ZolString::fromUtf8(content));
}

void evaluateWritefile(Value& out, EvalContext& context, const WritefileNode& node, Game& game) {
    const ParsedQuery* query = context.query;
    if (query == nullptr || query->writefileStreams == nullptr) return;
    const std::optional<std::string> name = stringOf(context, *node.fileName, game);
    const std::optional<std::string> content = stringOf(context, *node.content, game);
    if (!name) {
        raiseRuntimeError(context, WritefileOrigin,
                          "filename expresssion failed to match while evaluating 'writefile' filter",
                          node.fileName.get());
        return;
    }
    if (!content) {
        out = Value::makeBoolean(false);
        return;
    }
    std::string error;
    if (writeUnderLock(*query, *name, *content, node.noclobber, error))
        out = Value::makeBoolean(true);
    else if (!error.empty())
        raiseRuntimeError(context, WritefileOrigin, error, &node);
}

void evaluateCommandpipe(Value& out, EvalContext& context, const CommandpipeNode& node, Game& game) {
    if (context.query == nullptr) return;
    std::vector<std::string> argv;
    argv.reserve(node.arguments.size());
    for (const auto& argument : node.arguments) {
        std::optional<std::string> text = stringOf(context, *argument, game);
        if (!text) return;
        argv.push_back(std::move(*text));
    }
    const std::string request = std::move(argv.back());
    argv.pop_back();
    std::string response;
    if (!pipeRequest(context.query->pipes, argv, request, response)) {
        raiseRuntimeError(context, CommandpipeOrigin, "commandpipe failure: " + response, &node);
        return;
    }
    out = Value::makeString(ZolString::fromUtf8(response));
}

}  // namespace orvanta::zol
