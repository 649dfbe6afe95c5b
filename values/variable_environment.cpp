// The frames of the variable environment.

#include "values/variable_environment.h"

#include <cassert>

namespace orvanta::zol {

void VariableEnvironment::reset(std::vector<Value>* slots) {
    globals = slots;
    frames.resize(1);
    CallFrame& base = frames[0];
    base.bindings.resize(slots->size());
    // Binding n names global slot n, so while frame 0 is current valueSlot(n) is (*globals)[n].
    for (std::uint32_t n = 0; n < base.bindings.size(); ++n) base.bindings[n] = Binding{0, n};
    base.localsBase = 0;
    locals.clear();
    currentFrame = 0;
}

void VariableEnvironment::pushFrame(std::span<const std::uint32_t> variables) {
    // The new frame starts from the current frame's bindings, so unlisted variables keep their
    // current slot, global or local; localsBase records how many locals to keep when it is popped.
    CallFrame frame{frames[currentFrame].bindings, static_cast<std::uint32_t>(locals.size())};
    const auto globalCount = static_cast<std::uint32_t>(globals->size());
    for (const std::uint32_t n : variables) {
        // The value is read through the old frame, which is still current, and copied before
        // push_back can reallocate locals. A variable listed twice gets two slots, and the binding
        // names the later one.
        Value copy = valueSlot(n);
        frame.bindings[n] = Binding{1, globalCount + static_cast<std::uint32_t>(locals.size())};
        locals.push_back(std::move(copy));
    }
    frames.push_back(std::move(frame));
    currentFrame = static_cast<std::uint32_t>(frames.size() - 1);
}

void VariableEnvironment::copyFrameValues(std::uint32_t from, std::uint32_t to) {
    assert(from < frames.size() && to < frames.size());
    const std::uint32_t current = currentFrame;
    const std::vector<Binding>& bindings = frames[from].bindings;
    for (std::uint32_t n = 0; n < bindings.size(); ++n) {
        if (!bindings[n].local) continue;
        // valueSlot resolves through currentFrame, so it is switched to read through `from` and
        // write through `to`; a variable not local in `to` writes its global slot.
        currentFrame = from;
        Value copy = valueSlot(n);
        currentFrame = to;
        valueSlot(n) = std::move(copy);
    }
    currentFrame = current;
}

void VariableEnvironment::popFramesTo(std::uint32_t count) {
    if (count >= frames.size()) return;
    // frames[count].localsBase counts the locals that existed before frame count, so its slots and
    // those of every later frame go.
    locals.resize(frames[count].localsBase);
    frames.resize(count);
}

}  // namespace orvanta::zol
