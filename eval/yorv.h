// The `yorv` filter reads the markup of endgame-study collections: the award
// in the Event tag, the composers in White, the GBR field and short codes in
// Black, the stipulation and remarks in the comments at the start of the
// game, and bracketed marks such as "<cook>" in the comments of the solution.
//
// Each text rule is a free function on the text it reads. The rules compare
// bytes explicitly: a byte of 0x80 and above is never a digit, letter or
// blank, and nothing is read outside the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ast/yorv.h"
#include "pgn/game.h"
#include "values/eval_context.h"

namespace orvanta::zol {

// The first GBR field of Black: a sign ("+", "-" or "="), four digits, ".",
// two digits and two squares, 12 bytes in all.
std::optional<std::string_view> gbrField(std::string_view black);

// The award of an Event text, filtered and shaped by the node's award
// parameters (special, nonspecial, awardKind, sortable, max).
std::optional<std::int64_t> awardValue(std::string_view event, const YORVNode& node);

// The composers: White without a trailing " NN" (replaced by the start
// comments up to their first point when one comes before any newline), or
// White followed by the names of a start comment beginning "MC: ".
std::string composerText(std::string_view white, std::string_view startComments);

// The text after "stipulation: " up to a point, or up to the last blank
// before a colon or semicolon.
std::optional<std::string_view> stipulationText(std::string_view startComments);

// The number after the first "EG#" that a digit follows; none on overflow.
std::optional<std::int64_t> egdiagramNumber(std::string_view startComments);

// The text after the first "#" of Event up to white space; none when empty.
std::optional<std::string_view> diagramText(std::string_view event);

// What the U codes of Black say of a study's soundness: "U3" to "U5" make it
// unsound, "U1" or "U2" unsound only when a cook is marked in the game.
enum class Soundness { Sound, SoundUnlessCooked, Unsound };
Soundness blackSoundness(std::string_view black);

// Black holds any U code, "U1" to "U5".
bool hasUCode(std::string_view black);

// Black marks a correction, modification or version by `letter` ('c', 'm'
// or 'v'): "(c)" anywhere, or " C" as a word of its own.
bool hasRevisionMark(std::string_view black, char letter);

// The GBR field of the game's Black tag, from the context's header record.
std::optional<std::string> findGbrField(EvalContext& context, const Game& game);

// Whether a comment of `root` or of any node below it, in the table or not,
// contains `needle`. Walks with an explicit stack kept in the context.
bool anyCommentContains(EvalContext& context, const AnnotatedGameTreeNode* root, std::string_view needle);

}  // namespace orvanta::zol
