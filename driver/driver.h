// Umbrella header of the driver: the options record and the command line,
// paths, the fixed texts, the run and its stages, the game loop, annotation,
// the order and emission of matching games, output files, run-time messages,
// the worker threads and the entry function.
#pragma once

#include "driver/annotate.h"
#include "driver/entry.h"
#include "driver/game_loop.h"
#include "driver/game_order.h"
#include "driver/gathered_texts.h"
#include "driver/header.h"
#include "driver/options.h"
#include "driver/ordered_output.h"
#include "driver/output.h"
#include "driver/output_cache.h"
#include "driver/output_guard.h"
#include "driver/paths.h"
#include "driver/query_file.h"
#include "driver/query_setup.h"
#include "driver/run.h"
#include "driver/run_files.h"
#include "driver/run_state.h"
#include "driver/runtime_messages.h"
#include "driver/stop_handlers.h"
#include "driver/texts.h"
#include "driver/thread_annotations.h"
#include "driver/workers.h"
