// Strings: the literals, `str`, `lowercase`, `uppercase`, `ascii`, `indexof`,
// slices (read and assigned), and the filters on regular expressions: `~~`
// with its group references, the `while` loop over the matches of a pattern,
// and `replace`, the one filter here that raises a run-time error.
//
// Every index a query sees counts code points, whatever the UTF-16 text
// holds; ZolString's index tables convert. Indexes arrive as signed 64-bit
// numbers, and every test, adjustment by the length and clamp is made in 64
// bits: only a position already inside 0 … length is narrowed to ZolString's
// 32-bit positions, so an index of 2^32 never wraps round to 0.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"
#include "eval/messages.h"
#include "values/regex.h"

namespace orvanta::zol {

namespace {

// The indexes written in a slice, absent where the query left one out.
struct SliceBounds {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
};

// A range of UTF-16 units.
struct Utf16Range {
    std::int32_t start = 0;
    std::int32_t length = 0;
};

// Evaluates a present index into `bound`; false when it has no number.
bool evaluateIndex(EvalContext& context, const ZOLNode* index, Game& game, std::optional<std::int64_t>& bound) {
    if (index == nullptr) return true;
    Value value;
    if (evaluate(value, context, *index, game).type() != ValueType::Numeric) return false;
    bound = value.asNumeric();
    return true;
}

// The start index then the end index; false when a present one is no number.
bool evaluateBounds(EvalContext& context, const SliceNode& node, Game& game, SliceBounds& bounds) {
    const bool start = evaluateIndex(context, node.rangeStart.get(), game, bounds.start);
    const bool end = evaluateIndex(context, node.rangeEnd.get(), game, bounds.end);
    return start && end;
}

// The UTF-16 units a slice covers in `text`; false when the single index of a
// slice without a colon lies outside the text. A negative index counts from
// the end; both ends are then clamped into the text.
bool sliceRange(const ZolString& text, const SliceNode& node, const SliceBounds& bounds, Utf16Range& range) {
    const std::int64_t length = text.length();
    std::int64_t first = bounds.start.value_or(0);
    if (first < 0) first += length;
    std::int64_t last = 0;
    if (!node.withColon) {
        if (first < 0 || first >= length) return false;
        last = first + 1;
    } else {
        last = bounds.end.value_or(length);
        if (last < 0) last += length;
    }
    first = std::clamp<std::int64_t>(first, 0, length);
    last = std::clamp<std::int64_t>(last, 0, length);
    range.start = text.utf16Index(static_cast<std::int32_t>(first));
    range.length = std::max(0, text.utf16Index(static_cast<std::int32_t>(last)) - range.start);
    return true;
}

// x[...] = t. The operands are evaluated first (the variable's value, the
// indexes, the replacement); the replacement may reassign or unbind the
// variable, so the range is taken from what the slot holds at the store.
void assignSlice(Value& out, EvalContext& context, const SliceNode& node, Game& game, Value& base,
                 const SliceBounds& bounds, bool numbers) {
    Value replacement;
    evaluate(replacement, context, *node.assignedValue, game);
    if (!numbers || base.type() != ValueType::String || replacement.type() != ValueType::String) return;
    base = Value();  // drops its share of the text, so the change below copies nothing
    Value& slot = context.variables.valueSlot(node.slot);
    if (slot.type() != ValueType::String) return;
    Utf16Range range;
    if (!sliceRange(slot.asString(), node, bounds, range)) return;
    slot.asString().replaceRange(range.start, range.length, replacement.asString());
    out = Value::makeBoolean(true);
}

// Where the match loop searches next after a match of [start, end): at its
// end, or one code point further after an empty match, so that no match is
// found twice and no search starts inside a surrogate pair. Past the end of
// the text after an empty match at the end.
std::int64_t nextSearchStart(const icu::UnicodeString& text, std::int64_t start, std::int64_t end) {
    if (end > start) return end;
    if (end >= text.length()) return end + 1;
    return text.moveIndex32(static_cast<std::int32_t>(end), 1);
}

// The result of `replace`: false with the reason in `error` when the pattern
// does not compile or ICU fails while replacing. A pattern operand without a
// string fails with an empty reason.
bool replaceMatches(EvalContext& context, const PatternReplaceNode& node, Game& game, const ZolString& target,
                    const ZolString& replacement, std::int64_t count, ZolString& result, ZolString& error) {
    if (node.compiledPattern) return replaceRegexMatches(target, *node.compiledPattern, replacement, count, result, error);
    Value pattern;
    if (evaluate(pattern, context, *node.pattern, game).type() != ValueType::String) return false;
    return regexReplace(target, pattern.asString(), replacement, count, result, error);
}

}  // namespace

void evaluateString(Value& out, const StringNode& node) { out = Value::makeString(node.value); }

void evaluateBackslashLiteral(Value& out, const BackslashLiteralNode& node) {
    out = Value::makeString(ZolString::fromUtf8(node.value));
}

void evaluateStr(Value& out, EvalContext& context, const StrNode& node, Game& game) {
    ZolString text;
    for (const auto& argument : node.arguments) text.append(valueToDisplayText(context, *argument, game, false));
    out = Value::makeString(std::move(text));
}

void evaluateCaseMapping(Value& out, EvalContext& context, const OperandNode& node, Game& game) {
    Value operand;
    if (evaluate(operand, context, *node.operand, game).type() != ValueType::String) return;
    icu::UnicodeString text = operand.asString().text();
    if (node.kind == NodeKind::Lower)
        text.toLower();
    else
        text.toUpper();
    out = Value::makeString(ZolString::adoptUnicode(std::move(text)));
}

void evaluateAscii(Value& out, EvalContext& context, const AsciiNode& node, Game& game) {
    constexpr std::int64_t first = 1, last = 127;
    Value operand;
    evaluate(operand, context, *node.operand, game);
    if (node.operandIsNumeric) {
        if (operand.type() != ValueType::Numeric) return;
        const std::int64_t code = operand.asNumeric();
        if (code < first || code > last) return;
        out = Value::makeString(ZolString::fromUnicode(icu::UnicodeString(static_cast<UChar>(code))));
        return;
    }
    if (operand.type() != ValueType::String) return;
    const icu::UnicodeString& text = operand.asString().text();
    if (text.length() != 1 || text.charAt(0) < first || text.charAt(0) > last) return;
    out = Value::makeNumeric(text.charAt(0));
}

void evaluateIndexof(Value& out, EvalContext& context, const IndexofNode& node, Game& game) {
    Value needle, haystack;
    evaluate(needle, context, *node.needle, game);
    evaluate(haystack, context, *node.haystack, game);
    if (needle.type() != ValueType::String || haystack.type() != ValueType::String) return;
    const std::int32_t at = haystack.asString().indexOf(needle.asString());
    if (at >= 0) out = Value::makeNumeric(at);
}

void evaluateSlice(Value& out, EvalContext& context, const SliceNode& node, Game& game) {
    Value base;
    evaluate(base, context, *node.base, game);
    SliceBounds bounds;
    const bool numbers = evaluateBounds(context, node, game, bounds);
    if (node.assignment) {
        assignSlice(out, context, node, game, base, bounds, numbers);
        return;
    }
    if (!numbers || base.type() != ValueType::String) return;
    Utf16Range range;
    if (sliceRange(base.asString(), node, bounds, range))
        out = Value::makeString(base.asString().substring(range.start, range.length));
}


void evaluatePatternMatch(Value& out, EvalContext& context, const PatternMatchNode& node, Game& game) {
    assert(node.compiledPattern);
    Value subject;
    if (evaluate(subject, context, *node.target, game).type() != ValueType::String) return;
    ZolString whole;
    if (context.regexState.find(*node.compiledPattern, subject.asString(), &whole, 0, true))
        out = Value::makeString(std::move(whole));
}

void evaluateCapturedGroupString(Value& out, const EvalContext& context, const CapturedGroupStringNode& node) {
    if (std::optional<ZolString> text = context.regexState.group(static_cast<std::int32_t>(node.group)))
        out = Value::makeString(std::move(*text));
}

void evaluateCapturedGroupIndex(Value& out, const EvalContext& context, const CapturedGroupIndexNode& node) {
    if (const std::optional<std::int32_t> at =
            context.regexState.groupStartCodePoint(static_cast<std::int32_t>(node.group)))
        out = Value::makeNumeric(*at);
}

// The loop holds its own handle on the subject, so a body that changes the
// subject's variable changes a detached copy and the loop reads on in the
// text it began with.
void evaluateStringIterator(Value& out, EvalContext& context, const StringIteratorNode& node, Game& game) {
    assert(node.compiledPattern);
    Value subjectValue;
    if (evaluate(subjectValue, context, *node.target, game).type() != ValueType::String) return;
    const ZolString subject = subjectValue.asString();
    const std::int64_t length = subject.utf16Length();
    RegexMatchState& state = context.regexState;
    for (std::int64_t start = 0; start <= length;) {
        if (!state.find(*node.compiledPattern, subject, nullptr, start, false, &subject)) break;
        const std::int64_t matchStart = state.groupStart(0).value_or(start);
        const std::int64_t matchEnd = state.groupEnd(0).value_or(length);
        Value ignored;
        evaluate(ignored, context, *node.body, game);
        start = nextSearchStart(subject.text(), matchStart, matchEnd);
    }
    state.forgetMatch();
    out = Value::makeBoolean(true);
}

void evaluatePatternReplace(Value& out, EvalContext& context, const PatternReplaceNode& node, Game& game) {
    Value target, replacement, count;
    evaluate(target, context, *node.target, game);
    evaluate(replacement, context, *node.replacement, game);
    evaluate(count, context, *node.count, game);
    if (target.type() != ValueType::String || replacement.type() != ValueType::String ||
        count.type() != ValueType::Numeric)
        return;
    ZolString result, error;
    if (replaceMatches(context, node, game, target.asString(), replacement.asString(), count.asNumeric(), result,
                       error)) {
        out = Value::makeString(std::move(result));
        return;
    }
    raiseRuntimeError(context, ReplaceOrigin,
                      "regular expression error while evaluating 'replace' filter: " + error.toUtf8(), &node);
}

}  // namespace orvanta::zol
