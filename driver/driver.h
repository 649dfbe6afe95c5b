// Umbrella header of the driver: the options record and the command line,
// paths, the fixed texts, the run and the entry function.
#pragma once

#include "driver/entry.h"
#include "driver/options.h"
#include "driver/paths.h"
#include "driver/run.h"
#include "driver/texts.h"
