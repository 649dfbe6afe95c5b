// Umbrella header of the evaluator: the per-game run, the evaluate frame,
// comments and run-time messages, sort candidates, and the error renderer.
#pragma once

#include "eval/context.h"
#include "eval/error_renderer.h"
#include "eval/evaluate.h"
#include "eval/messages.h"
#include "eval/positions.h"
#include "eval/sort.h"
#include "eval/tags.h"
