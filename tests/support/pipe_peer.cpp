// The other end of a command pipe in tests: reads request lines on its
// standard input and answers them as its mode says.
//   echo               each line itself
//   count              the number of requests seen
//   twice              two lines in one write
//   close-after-first  one answer, then closes its output and keeps reading
//   silent             never answers; exits at the end of its input
//   long N             N bytes of 'x' and a newline
//   pieces MS          one answer in four writes, MS milliseconds apart
//   delay-first MS     sleeps before its first answer, then echoes
//   crlf, nul          "abc\r\n" and "ab\0cd\n"
//   fds                its open descriptors, "0 1 2"
//   signals            the actions of SIGPIPE, SIGCHLD and SIGXFSZ
//   die N              dies of signal N as its first request arrives, without
//                      answering; for N 0 it exits with status 3 instead
//   answer-then-die N  answers its first request, then dies of signal N
//   deaf               "ok" to every request, which it never reads: it sees
//                      each arrive as a rise in the bytes waiting on its
//                      input, so its input pipe fills up; it ends when the
//                      other end has gone, or after a minute

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

void send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n <= 0) std::exit(2);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void pause(long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string openDescriptors() {
    std::string text;
    for (int fd = 0; fd < 65536; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(fd);
    }
    return text;
}

std::string actionOf(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_DFL) return "default";
    if (action.sa_handler == SIG_IGN) return "ignored";
    return "handled";
}

// The answer to the request `line`, the `count`th one.
std::string answer(std::string_view mode, long argument, const std::string& line, long count) {
    if (mode == "count") return std::to_string(count) + "\n";
    if (mode == "twice") return line + "\n" + line + "\n";
    if (mode == "long") return std::string(static_cast<std::size_t>(argument), 'x') + "\n";
    if (mode == "crlf") return "abc\r\n";
    if (mode == "nul") return std::string("ab\0cd\n", 6);
    if (mode == "fds") return openDescriptors() + "\n";
    if (mode == "signals")
        return "SIGPIPE " + actionOf(SIGPIPE) + " SIGCHLD " + actionOf(SIGCHLD) + " SIGXFSZ " + actionOf(SIGXFSZ) +
               "\n";
    return line + "\n";
}

[[noreturn]] void die(int signal) {
    if (signal == 0) std::exit(3);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::exit(4);
}

void answerWithoutReading() {
    int seen = 0;
    for (int tick = 0; tick < 60000; ++tick) {
        // Waits a millisecond, or less when the writer has gone.
        pollfd input{0, 0, 0};
        if (::poll(&input, 1, 1) > 0) return;
        int waiting = 0;
        if (::ioctl(0, FIONREAD, &waiting) != 0) return;
        if (waiting > seen) send("ok\n");
        seen = waiting;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "echo";
    const long argument = argc > 2 ? std::atol(argv[2]) : 0;
    if (mode == "deaf") {
        answerWithoutReading();
        return 0;
    }
    std::string line;
    for (long count = 1; std::getline(std::cin, line); ++count) {
        if (mode == "silent") continue;
        if (mode == "die") die(static_cast<int>(argument));
        if (mode == "close-after-first" && count > 1) continue;
        if (mode == "delay-first" && count == 1) pause(argument);
        if (mode == "pieces") {
            for (const char* piece : {"p1", "p2", "p3", "p4\n"}) {
                send(piece);
                if (piece[2] == '\0') pause(argument);
            }
            continue;
        }
        send(answer(mode, argument, line, count));
        if (mode == "close-after-first") ::close(1);
        if (mode == "answer-then-die") die(static_cast<int>(argument));
    }
    return 0;
}
