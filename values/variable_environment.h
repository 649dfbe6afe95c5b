// VariableEnvironment: where each variable of a query keeps its value at the
// moment. Normally that is the variable's own slot in the query (a global
// slot); while a `line` filter tries a constituent, the variables the
// constituent changes get local slots in a frame pushed for it, so that
// partial lines explored from one position do not see each other's
// assignments.
//
// Resolving a variable is two index operations and no search: the binding
// of the current frame names the slot, and the slot number tells a global
// slot (below G, the number of variables) from a local one (G and up).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "values/value.h"

namespace orvanta::zol {

struct Binding {
    // 1 when the variable has a local slot in this frame or a frame below it
    // (never in frame 0).
    std::uint8_t local = 0;
    std::uint32_t slot = 0;
};

struct CallFrame {
    std::vector<Binding> bindings;  // indexed by variable number
    std::uint32_t localsBase = 0;   // local slots that existed when it was pushed
};

class VariableEnvironment {
public:
    // Frame 0 alone, mapping every variable to its global slot in `slots`;
    // the local slots are emptied. Allocates nothing once the frame and the
    // slots have had the size of `slots`.
    void reset(std::vector<Value>* slots);

    Value& valueSlot(std::uint32_t variable) {
        const std::uint32_t slot = frames[currentFrame].bindings[variable].slot;
        const auto globalCount = static_cast<std::uint32_t>(globals->size());
        return slot < globalCount ? (*globals)[slot] : locals[slot - globalCount];
    }

    // Pushes a frame that gives each variable of `variables` a local slot
    // holding a copy of its present value, and makes it current. The caller
    // makes the earlier frame current again when it is done.
    void pushFrame(std::span<const std::uint32_t> variables);
    // For every variable local in frame `from`, copies its value there into
    // its slot as frame `to` maps it.
    void copyFrameValues(std::uint32_t from, std::uint32_t to);
    // Removes the frames from index `count` up and the local slots they made;
    // currentFrame is left to the caller.
    void popFramesTo(std::uint32_t count);

    std::vector<CallFrame> frames;
    std::vector<Value> locals;
    std::vector<Value>* globals = nullptr;  // not owned: the query's slots
    std::uint32_t currentFrame = 0;
};

}  // namespace orvanta::zol
