// Transform filters: `flip`, `flipcolor`, `fliphorizontal`, `flipvertical`,
// `reversecolor`, `rotate45`, `rotate90`, `shift`, `shifthorizontal`,
// `shiftvertical` and `notransform`, and the leaf `currenttransform`.
//
// A transform parses its body once quietly (in lookahead, to learn the body's
// type and extent), then once more per transform of its family with a frame
// pushed on the parser's transform stack, so that the designators and the
// colour filters of each copy come out transformed. Every copy starts from
// the same saved state: the first one forgets what the quiet parse declared,
// the later ones reuse the first one's variables, so all copies share slots.
// Only the first copy reports its messages.
//
// A copy is dropped when a square of it left the board, when its text (fully
// expanded) repeats a kept copy's, and, for a pure shift, when nothing in it
// consulted the transform stack: the shifts after it would be alike too, so
// the loop stops there. Each dropped copy is destroyed at once and gives back
// the variable slots it took.
//
// Cost: a shift family parses up to 225 copies at every level, so nested
// transforms multiply. Each copy counts against the parser's expansion budget
// before it is parsed; past the budget the parse gives up with one error.

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>

#include "ast/structure.h"
#include "ast/transforms.h"
#include "ast/unparse.h"
#include "filters/families.h"
#include "filters/transforms.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

constexpr BindingPower bodyPower = 15;
constexpr std::int64_t countBound = 100000;

enum TransformKind : std::int32_t {
    Flip = 1,
    Flipcolor,
    Fliphorizontal,
    Flipvertical,
    Reversecolor,
    Rotate45,
    Rotate90,
    Shift,
    Shifthorizontal,
    Shiftvertical,
    Notransform,
};

constexpr Transform flips(bool ranks, bool files, bool swap) {
    Transform t;
    t.flipRanks = ranks;
    t.flipFiles = files;
    t.swapAxes = swap;
    return t;
}

constexpr Transform colorSwap() {
    Transform t = flips(true, false, false);
    t.invertColor = true;
    return t;
}

constexpr Transform shifted(std::int32_t files, std::int32_t ranks) {
    Transform t;
    t.fileShift = files;
    t.rankShift = ranks;
    return t;
}

constexpr Transform identity{};

constexpr std::array<Transform, 8> flipList = {
    flips(false, false, false), flips(false, false, true), flips(true, false, false),
    flips(true, false, true),   flips(false, true, false), flips(false, true, true),
    flips(true, true, false),   flips(true, true, true),
};
constexpr std::array<Transform, 2> flipcolorList = {identity, colorSwap()};
constexpr std::array<Transform, 2> fliphorizontalList = {identity, flips(true, false, false)};
constexpr std::array<Transform, 2> flipverticalList = {identity, flips(false, true, false)};
constexpr std::array<Transform, 1> reversecolorList = {colorSwap()};
constexpr std::array<Transform, 4> rotate90List = {identity, flips(false, true, true),
                                                   flips(true, true, false), flips(true, false, true)};
constexpr std::array<Transform, 1> identityList = {identity};

constexpr std::array<Transform, 8> rotate45List() {
    std::array<Transform, 8> list{};
    for (std::int32_t turns = 0; turns < 8; ++turns) list[static_cast<std::size_t>(turns)].rotate45Count = turns;
    return list;
}

// The identity, then every shift with the file shift outer and the rank
// shift inner, each from -7 to 7, (0, 0) left out. `files`/`ranks` say which
// of the two may be non-zero.
template <std::size_t N>
constexpr std::array<Transform, N> shiftList(bool files, bool ranks) {
    std::array<Transform, N> list{};
    std::size_t n = 1;
    for (std::int32_t f = files ? -7 : 0; f <= (files ? 7 : 0); ++f)
        for (std::int32_t r = ranks ? -7 : 0; r <= (ranks ? 7 : 0); ++r)
            if (f != 0 || r != 0) list[n++] = shifted(f, r);
    return list;
}

constexpr auto rotate45Transforms = rotate45List();
constexpr auto shiftTransforms = shiftList<225>(true, true);
constexpr auto shifthorizontalTransforms = shiftList<15>(true, false);
constexpr auto shiftverticalTransforms = shiftList<15>(false, true);

struct TransformFamily {
    TokenKind keyword;
    TransformKind kind;
    std::span<const Transform> transforms;  // in the order the copies are parsed
    bool superfluousCheck;  // warn when every copy came out alike
};

constexpr std::array<TransformFamily, 11> families = {{
    {TokenKind::KwFlip, Flip, flipList, true},
    {TokenKind::KwFlipcolor, Flipcolor, flipcolorList, true},
    {TokenKind::KwFliphorizontal, Fliphorizontal, fliphorizontalList, true},
    {TokenKind::KwFlipvertical, Flipvertical, flipverticalList, true},
    {TokenKind::KwReversecolor, Reversecolor, reversecolorList, false},
    {TokenKind::KwRotate45, Rotate45, rotate45Transforms, true},
    {TokenKind::KwRotate90, Rotate90, rotate90List, true},
    {TokenKind::KwShift, Shift, shiftTransforms, true},
    {TokenKind::KwShifthorizontal, Shifthorizontal, shifthorizontalTransforms, true},
    {TokenKind::KwShiftvertical, Shiftvertical, shiftverticalTransforms, true},
    {TokenKind::KwNotransform, Notransform, identityList, false},
}};

const TransformFamily& familyOf(TokenKind keyword) {
    for (const TransformFamily& family : families)
        if (family.keyword == keyword) return family;
    assert(false && "a transform handler registered for a keyword without a family");
    return families.back();
}

bool isShiftFamily(TransformKind kind) {
    return kind == Shift || kind == Shifthorizontal || kind == Shiftvertical;
}

bool isPureShift(const Transform& t) {
    return !t.invertColor && !t.flipRanks && !t.flipFiles && !t.swapAxes &&
           (t.fileShift != 0 || t.rankShift != 0);
}

std::unique_ptr<RangeNode> implicitCountRange() {
    auto range = std::make_unique<RangeNode>();
    range->implicit = true;
    range->low = std::make_unique<IntegerNode>(-countBound);
    range->high = std::make_unique<IntegerNode>(countBound);
    range->low->implicit = true;
    range->high->implicit = true;
    return range;
}

ValueType transformType(const TransformNode& node, const ZOLNode& body) {
    if (node.transformKind == Notransform) return body.valueType;
    if (node.countRange) return ValueType::Numeric;
    if (body.valueType == ValueType::Numeric || body.valueType == ValueType::Set) return body.valueType;
    return ValueType::Boolean;
}

std::string canonicalText(const ZOLNode& copy) {
    UnparseContext context{true, true, true, {}};
    copy.unparse(context);
    return std::move(context.output);
}

// Puts the parser's rotate45 range back when the handler returns.
class Rotate45RangeGuard {
public:
    explicit Rotate45RangeGuard(Parser& parser) : parser_(parser), saved_(parser.rotate45Range) {}
    Rotate45RangeGuard(const Rotate45RangeGuard&) = delete;
    Rotate45RangeGuard& operator=(const Rotate45RangeGuard&) = delete;
    ~Rotate45RangeGuard() { parser_.rotate45Range = saved_; }

private:
    Parser& parser_;
    SourceRange saved_;
};

class TransformHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        const TransformFamily& family = familyOf(kind);
        auto node = makeNodeAt<TransformNode>(keyword);
        node->transformKind = family.kind;
        if (family.kind != Notransform && !parseParameters(keyword, *node)) return nullptr;

        const ParserState start = parser->saveState();
        if (!parseBody(keyword, *node, start)) return failed(start);
        if (parser->lookaheadDepth > 0) return node;

        const Rotate45RangeGuard rotate45(*parser);
        if (family.kind == Rotate45) parser->rotate45Range = {keyword.begin, keyword.end};
        if (family.kind == Notransform) parser->rotate45Range = {};
        if (!parseCopies(keyword, family, start, *node)) return failed(start);

        if (node->copies.empty()) {
            parser->squareOffBoard = true;
        } else if (node->copies.size() == 1 && family.superfluousCheck) {
            const SourceRange body{node->body->begin, node->body->end};
            parser->report(keyword.begin,
                           "Superfluous transform does not modify any filters in the target filter",
                           Severity::Warning, {&body, 1});
        }
        return node;
    }

private:
    // After an error: the use marks as they were before the body.
    std::unique_ptr<ZOLNode> failed(const ParserState& start) {
        parser->transformUseMarks = start.transformUseMarks;
        return nullptr;
    }

    // `restrict`, then `count` or a range; false after an error.
    bool parseParameters(const Token& keyword, TransformNode& node) {
        if (parser->peek().kind == TokenKind::KwRestrict) {
            const Token word = parser->next();
            if (!isShiftFamily(static_cast<TransformKind>(node.transformKind))) {
                parser->report(word.begin,
                               "The 'restrict' keyword can only be used with shift transforms");
                return false;
            }
            parser->report(word.begin, "Restricted shift filters are a Dravi extension",
                           Severity::Info);
            node.restricted = true;
        }
        if (parser->peek().kind == TokenKind::KwCount) {
            parser->next();
            node.countRange = implicitCountRange();
        } else if (auto range = parser->parseConstantRange(true)) {
            const SourceRange written{range->begin, range->end};
            parser->report(keyword.begin,
                           "Range parameters of transform filters are deprecated, consider using "
                           "'count' instead",
                           Severity::Warning, {&written, 1});
            node.countRange = std::move(range);
        }
        return true;
    }

    // The quiet parse of the body. When it fails, outside lookahead, the
    // body is parsed again from the same place to report its own messages.
    bool parseBody(const Token& keyword, TransformNode& node, const ParserState& start) {
        ++parser->lookaheadDepth;
        std::unique_ptr<ZOLNode> body = parser->parseExpression(bodyPower);
        --parser->lookaheadDepth;
        if (!body) {
            if (parser->lookaheadDepth == 0) {
                parser->restoreState(start, true);
                parser->parseExpression(bodyPower);
            }
            parser->report(keyword.begin, "Missing body to transform filter '" + keyword.text + "'");
            return false;
        }
        node.valueType = transformType(node, *body);
        node.end = body->end;
        node.body = std::move(body);
        return true;
    }

    // One copy per transform of the family, each from `start`; false after
    // an error, with the stack and the marks as they were.
    bool parseCopies(const Token& keyword, const TransformFamily& family, const ParserState& start,
                     TransformNode& node) {
        std::unordered_set<std::string> keptTexts;
        bool first = true;
        for (Transform transform : family.transforms) {
            if (node.restricted && isPureShift(transform)) transform.restrictShift = true;
            parser->restoreState(start, first);
            if (!parser->chargeExpansion(keyword.begin)) return false;
            parser->pushTransform({transform, family.kind == Notransform, first});
            first = false;
            const std::uint32_t slots = parser->symbols.nextSlot;
            const bool offBoard = parser->squareOffBoard;
            std::unique_ptr<ZOLNode> copy = parser->parseExpression(bodyPower);
            const auto drop = [&] {
                copy.reset();
                parser->squareOffBoard = offBoard;
                parser->symbols.undoDeclarationsFrom(slots);
                parser->popTransform();
            };
            if (!copy) {
                drop();
                if (parser->errorSeen) return false;
                continue;
            }
            if (parser->squareOffBoard) {
                drop();
                continue;
            }
            if (isPureShift(transform) &&
                parser->transformStack.size() > parser->transformUseMarks.back()) {
                drop();
                break;
            }
            std::string text = canonicalText(*copy);
            if (keptTexts.contains(text)) {
                drop();
                continue;
            }
            keptTexts.insert(std::move(text));
            node.addInstance(std::move(copy), transform);
            parser->popTransform();
        }
        return true;
    }
};

class CurrentTransformHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& token) override {
        auto node = makeNodeAt<CurrentTransformNode>(token);
        node->end = parser->currentToken.end;
        node->text = describeTransformStack(*parser);
        return node;
    }
};

}  // namespace

std::string describeTransformStack(const Parser& parser) {
    const std::span<const TransformFrame> frames = parser.framesInForce();
    std::string description;
    std::string text;
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (transformText(text, frame->transform) == "identity") continue;
        if (!description.empty()) description += ' ';
        description += text;
    }
    return description;
}

void registerTransformHandlers() {
    for (const TransformFamily& family : families) registerPrefix<TransformHandler>(family.keyword);
    registerPrefix<CurrentTransformHandler>(TokenKind::KwCurrenttransform);
}

}  // namespace orvanta::zol
