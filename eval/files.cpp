// The filters that reach outside the program: `readfile`, `writefile` and
// `commandpipe`, and the streams of `writefile`.
//
// The file filters do all their file work under the query's fileAccessMutex
// when it has one. A failure text is made under the lock, but the run-time
// error is raised after the lock is released, because raising it may render
// it under the console's lock, and no thread holds two such locks at once.

#include "eval/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/ast.h"
#include "chess/echo_text.h"
#include "eval/cases.h"
#include "eval/command_pipes.h"
#include "eval/evaluate.h"
#include "eval/messages.h"
#include "eval/owned_descriptor.h"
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

// The whole content of the file `name`; false with the failure text in
// `error`. A read that fails after the open (a directory) fails like the open.
bool readWholeFile(WritefileStreams& streams, const std::string& name, std::string& content, std::string& error) {
    const std::string failure = "failed to open file '" + echoText(name) + "' for reading while evaluating 'readfile' filter: ";
    if (holdsNul(name)) {
        error = failure + nulInName;
        return false;
    }
    const char* refusal = nullptr;
    const int fd = streams.openForReading(name, refusal);
    if (fd < 0) {
        error = failure + (refusal != nullptr ? refusal : systemErrorText(errno));
        return false;
    }
    const OwnedDescriptor opened(fd);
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
    const int fd = streams.openStreamFile(name, noclobber, refusal);
    if (fd < 0) {
        error = failure + (refusal != nullptr ? refusal : systemErrorText(errno));
        return nullptr;
    }
    return &streams.emplace(name, WritefileStream(fd)).first->second;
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

int WritefileStreams::openStreamFile(const std::string& name, bool append, const char*& refusal) {
    refusal = nullptr;
    errno = 0;
    if (owner_ != nullptr) return owner_->openStream(name, append, refusal);
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
}

int WritefileStreams::openForReading(const std::string& name, const char*& refusal) {
    refusal = nullptr;
    errno = 0;
    if (owner_ != nullptr) return owner_->openForReading(name, refusal);
    int fd;
    do fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

WritefileStream::WritefileStream(WritefileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), failed_(other.failed_) {}

WritefileStream::~WritefileStream() {
    if (fd_ >= 0) ::close(fd_);
}

bool WritefileStream::write(const std::string& bytes, const std::string& name, std::string& error) {
    std::string_view left = bytes;
    while (!left.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd_, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            error = "failed to write file '" + name + "' while evaluating 'writefile' filter: " +
                    systemErrorText(n == 0 ? EIO : errno);
            return false;
        }
        left.remove_prefix(static_cast<std::size_t>(n));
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
