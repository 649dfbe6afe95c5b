// The transform stack: the frames that transform filters push while they
// parse the copies of their bodies, the marks that tell a transform whether
// anything in a copy consulted it, and the two parities that the colour and
// square-colour filters read.
//
// transformUseMarks holds one mark per barrier level. The innermost mark is
// the deepest stack level that something parsed at this level looked at (a
// designator with squares, `dark`, `light`). Popping a frame lowers the mark
// to the frames left, so after a copy's parse a transform learns whether its
// own frame was consulted by comparing the stack depth with the mark.

#include <algorithm>
#include <cassert>

#include "frontend/parser.h"

namespace orvanta::zol {
namespace {

// Whether a transform exchanges light and dark squares.
bool swapsSquareColors(const Transform& transform) {
    if (transform.flipRanks != transform.flipFiles) return true;
    return (transform.fileShift + transform.rankShift) % 2 != 0;
}

}  // namespace

void Parser::pushTransform(const TransformFrame& frame) {
    transformStack.push_back(frame);
    if (frame.barrier) transformUseMarks.push_back(transformUseMarks.back());
}

void Parser::popTransform() {
    assert(!transformStack.empty());
    if (transformStack.back().barrier) transformUseMarks.pop_back();
    transformStack.pop_back();
    const auto frames = static_cast<std::uint32_t>(transformStack.size());
    std::uint32_t& innermost = transformUseMarks.back();
    innermost = std::min(innermost, frames);
}

std::span<const TransformFrame> Parser::framesInForce() const {
    const auto barrier = std::find_if(transformStack.rbegin(), transformStack.rend(),
                                      [](const TransformFrame& frame) { return frame.barrier; });
    return {barrier.base(), transformStack.end()};
}

bool Parser::colorFlipParity() const {
    const std::span<const TransformFrame> frames = framesInForce();
    return std::count_if(frames.begin(), frames.end(), [](const TransformFrame& frame) {
               return frame.transform.invertColor;
           }) % 2 != 0;
}

bool Parser::squareColorParity() const {
    const std::span<const TransformFrame> frames = framesInForce();
    return std::count_if(frames.begin(), frames.end(), [](const TransformFrame& frame) {
               return swapsSquareColors(frame.transform);
           }) % 2 != 0;
}

}  // namespace orvanta::zol
