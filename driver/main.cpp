// The dravi command.

#include "driver/entry.h"
#include "driver/stop_handlers.h"

int main(int argc, char** argv) {
    const int status = orvanta::zol::draviMain(argc, argv);
    // A run that failed because it was being stopped ends by the signal.
    if (status != 0) orvanta::zol::endIfStopped();
    return status;
}
