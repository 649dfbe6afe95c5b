// The legality analyser: whether a board could have arisen in a game of
// standard chess, and the explanations it gives when it could not.
//
// The analyser looks at the placement, the side to move and the checks only.
// Its basic tests catch boards that break the rules outright (kings, checks,
// pawns on the edge ranks, too much material); the full analysis adds a
// retrograde count of pawn files, captures and promotions, trapped pieces,
// square colours and checks that no move can have given. It answers for any
// board a FEN text can describe and never changes the board it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chess/position.h"

namespace orvanta {

// What an argument's value is. The formatter does not read the kind: the
// placeholder of the format decides how a value is printed.
enum LegalityArgumentKind : std::int32_t {
    ArgColor = 0,
    ArgPiece = 1,        // PieceCode
    ArgPieceType = 2,
    ArgBitboard = 3,
    ArgSquare = 4,
    ArgCount = 5,        // also the index of a %choose alternative
    ArgLateral = 6,      // 0 queenside, 1 kingside
    ArgSquareColor = 7,
    ArgFileSet = 8,      // bit f stands for file a + f
};

struct LegalityArgument {
    std::int32_t kind;
    std::uint64_t value;
};

// One explanation: a message number (0-37) and the values its format names,
// indexed by the digit of each placeholder. A detail explains the message
// before it.
struct LegalityMessage {
    std::int32_t id;
    std::vector<LegalityArgument> args;
    bool detail;
};

// Empties `out`, then appends a message for every reason found why the board
// cannot arise; true when there is none. `basicOnly` runs the basic tests
// alone. The board is read, never changed.
bool analyzeLegality(const Position& board, std::vector<LegalityMessage>& out, bool basicOnly);

// The message's text with its values filled in; "Uknown message" for a
// number outside the table.
std::string legalityMessageText(const LegalityMessage& message);

// Expands the placeholders of `format` with `args`. Any format and any
// arguments are safe: a missing argument or an impossible square reads "???".
std::string expandLegalityFormat(std::string_view format, const std::vector<LegalityArgument>& args);

}  // namespace orvanta
