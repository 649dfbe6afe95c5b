// Options that add query text instead of setting a field: transforms that
// wrap what follows them, tag filters, --zol, --assign, --yorv, --year and the
// keyword filters; and the end of the query text after the last argument.
//
// Every injected piece is a chunk named "<injected-text>" whose origin (the
// option, its position and its arguments) is kept in injectedTextOrigins, so
// that a diagnostic inside it can name the option.

#include <algorithm>

#include "ast/unparse.h"
#include "chess/echo_text.h"
#include "driver/options.h"
#include "frontend/tokens.h"

namespace orvanta::zol {

void CommandLineParse::injectFilterText(const std::string& optionSpelling, std::string text,
                                        bool wrap, std::uint32_t argumentIndex,
                                        unsigned argumentCount, std::string_view closing) {
    QuerySource& source = options.querySource;
    source.addPadding(" ");
    if (wrap) text += "{";
    defaultQueryNeeded = wrap;
    const SourceChunk* chunk = source.addChunk("<injected-text>", text, closing);
    InjectedTextOrigin origin{static_cast<std::int32_t>(argumentIndex), optionSpelling, {}};
    for (unsigned n = 1; n <= argumentCount; ++n) origin.optionArguments.push_back(args[argumentIndex + n]);
    injectedTextOrigins[chunk->index] = std::move(origin);
    if (wrap) pendingClosers.push_back(chunk->index);
}

void CommandLineParse::finishQueryText() {
    QuerySource& source = options.querySource;
    if (defaultQueryNeeded) source.addChunk("<default query>", "true");
    for (auto opening = pendingClosers.rbegin(); opening != pendingClosers.rend(); ++opening) {
        const SourceChunk* chunk = source.addChunk("<injected-text>", "}");
        // Copied first: inserting may move the entry it is copied from.
        InjectedTextOrigin origin = injectedTextOrigins[*opening];
        injectedTextOrigins[chunk->index] = std::move(origin);
    }
}

namespace {

// Injects `text` for the current option with the arguments it consumed.
bool inject(CommandLineParse& parse, std::string text, bool wrap = false, std::string_view closing = {}) {
    parse.injectFilterText(parse.option(), std::move(text), wrap, static_cast<std::uint32_t>(parse.index),
                           static_cast<unsigned>(parse.consumed), closing);
    return true;
}

}  // namespace

bool injectTransform(CommandLineParse& parse, std::string_view name) {
    return inject(parse, std::string(name), true);
}

bool injectTag(CommandLineParse& parse, std::string_view name) {
    const std::string* value = parse.argument(1);
    if (value == nullptr) return parse.failMissing();
    if (value->empty()) return parse.fail("empty argument for " + singleQuoted(parse.option()) + " option");
    if (value->find('"') != std::string::npos)
        return parse.fail("argument for " + singleQuoted(parse.option()) + " option should not contain quotes");
    // --black and --white select a side of the player filter.
    const std::string keyword = name == "black" || name == "white" ? "player " + std::string(name)
                                                                  : std::string(name);
    parse.consumed = 1;
    return inject(parse, keyword + " \"" + *value + "\"");
}

bool injectAssign(CommandLineParse& parse, std::string_view) {
    const std::string* name = parse.argument(1);
    const std::string* value = parse.argument(2);
    const std::string option = singleQuoted(parse.option());
    if (name == nullptr) return parse.fail("missing required variable name argument for " + option + " option");
    if (value == nullptr) return parse.fail("missing required variable value argument for " + option + " option");
    if (name->empty()) return parse.fail("variable name argument to " + option + " must not be empty");
    static constexpr char nameBytes[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$";
    const bool validName = name->find_first_not_of(nameBytes) == std::string::npos &&
                           ((*name)[0] < '0' || (*name)[0] > '9');
    if (!validName)
        return parse.fail("invalid variable name " + singleQuoted(echoText(*name)) + " for " + option + " option");
    std::int64_t number = 0;
    const NumberStatus status = value->empty() ? NumberStatus::Invalid : readNumber(*value, number);
    if (status == NumberStatus::OutOfRange)
        return parse.fail("numeric variable value " + singleQuoted(echoText(*value)) + " for " + option +
                          " option is out of range");
    parse.consumed = 2;
    const std::string text = status == NumberStatus::Valid ? *value : "\"" + *value + "\"";
    return inject(parse, *name + " = " + text);
}

bool injectZol(CommandLineParse& parse, std::string_view) {
    const std::string* text = parse.argument(1);
    if (text == nullptr) return parse.failMissing();
    parse.consumed = 1;
    // The closing brace stays in the option's chunk, where locations count
    // from its opening brace; a comment that ends the text ends before it.
    return inject(parse, "{" + *text, false, "}");
}

bool injectYear(CommandLineParse& parse, std::string_view) {
    const std::string* first = parse.argument(1);
    const std::string option = singleQuoted(parse.option());
    if (first == nullptr) return parse.failMissing();
    std::int64_t low = 0;
    if (readNumber(*first, low) != NumberStatus::Valid || low < 0)
        return parse.fail("argument to " + option + " option must be a non-negative integer");
    parse.consumed = 1;
    const std::string* second = parse.argument(2);
    std::int64_t high = 0;
    const NumberStatus status = second == nullptr ? NumberStatus::Invalid : readNumber(*second, high);
    if (status == NumberStatus::Invalid) return inject(parse, "{year == " + *first + "}");
    if (status == NumberStatus::OutOfRange || high < 0)
        return parse.fail("second argument to " + option + " option must be a non-negative integer");
    if (high < low)
        return parse.fail("second argument to " + option + " option cannot be smaller than first argument");
    parse.consumed = 2;
    return inject(parse, "{" + *first + " <= year <= " + *second + "}");
}

// --yorv WORD... [PARAMETER]: command words while they are in the yorv map
// and may be followed by more; a String command ends the list and needs a
// parameter. A word already taken ends the list and is left to the loop.
bool injectYorv(CommandLineParse& parse, std::string_view) {
    std::vector<std::string> words{"yorv"};
    bool needsParameter = false;
    std::size_t taken = 0;  // arguments consumed so far
    while (const std::string* next = parse.argument(taken + 1)) {
        const YorvCommand* command = findYorvCommand(*next);
        if (command == nullptr) {
            if (taken == 0) return parse.fail(singleQuoted(echoText(*next)) + " is not a valid yorv command");
            break;
        }
        const std::string word = command->quoted ? "\"" + *next + "\"" : *next;
        if (std::find(words.begin(), words.end(), word) != words.end()) break;
        words.push_back(word);
        if (command->valueType == ValueType::Boolean) {
            ++taken;
            break;
        }
        if (command->valueType == ValueType::String) {
            needsParameter = true;
            static constexpr std::string_view gbrKinds[] = {"kings", "pawns", "pieces", "material"};
            const std::string* kind = parse.argument(taken + 2);
            if (*next == "gbr" && kind != nullptr &&
                std::find(std::begin(gbrKinds), std::end(gbrKinds), *kind) != std::end(gbrKinds)) {
                words.push_back(*kind);
                taken += 2;
            } else {
                ++taken;
            }
            break;
        }
        ++taken;
        if (command->code == 14) break;  // "egdiagram" takes no further words
    }
    if (taken == 0) return parse.failMissing();
    if (needsParameter) {
        const std::string* parameter = parse.argument(taken + 1);
        if (parameter == nullptr)
            return parse.fail("missing required search parameter for " + singleQuoted(parse.option()) +
                              " option with " + singleQuoted(words[1]) + " command");
        words.push_back("\"" + *parameter + "\"");
        ++taken;
    }
    parse.consumed = taken;
    return inject(parse, joinStrings(" ", words));
}

bool injectVirtualMainline(CommandLineParse& parse, std::string_view name) {
    parse.options.searchVariations = true;
    parse.options.variationsGiven = true;
    return inject(parse, std::string(name));
}

bool injectKeyword(CommandLineParse& parse, std::string_view name) {
    return inject(parse, std::string(name));
}

}  // namespace orvanta::zol
