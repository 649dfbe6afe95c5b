// ZOLErrorRenderer: prints the run-time messages of a query as they are made.
// The driver implements it (one per thread, serialising the console); a query
// holds a pointer to it, null when messages are only queued.
#pragma once

#include "values/eval_context.h"
#include "values/runtime_message.h"

namespace orvanta::zol {

class ZOLErrorRenderer {
public:
    virtual ~ZOLErrorRenderer() = default;
    // Prints `message`. For a run-time error the driver's renderer prints the
    // report and ends the process.
    virtual void render(EvalContext& context, const RuntimeMessage& message) = 0;
};

}  // namespace orvanta::zol
