// The dravi command.

#include "driver/entry.h"

int main(int argc, char** argv) { return orvanta::zol::draviMain(argc, argv); }
