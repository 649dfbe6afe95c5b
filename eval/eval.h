// Umbrella header of the evaluator: the per-game run, the evaluate frame,
// comments and run-time messages, sort candidates, the error renderer, and
// the files and programs a query reaches.
#pragma once

#include "eval/command_pipes.h"
#include "eval/context.h"
#include "eval/error_renderer.h"
#include "eval/evaluate.h"
#include "eval/file_owner.h"
#include "eval/files.h"
#include "eval/messages.h"
#include "eval/move.h"
#include "eval/positions.h"
#include "eval/sort.h"
#include "eval/tags.h"
