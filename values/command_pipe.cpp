// The end of a command-pipe program's record.

#include "values/command_pipe.h"

#include <unistd.h>

namespace orvanta::zol {

CommandPipe::~CommandPipe() {
    if (pid == 0) return;
    ::close(writeFd);
    ::close(readFd);
}

}  // namespace orvanta::zol
