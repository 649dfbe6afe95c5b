// The `fen` filter: followed by a string literal, a board pattern in the
// notation of a FEN board field with wildcards (`A` any white piece, `a` any
// black one, `_` empty, `.` anything), compiled into per-square sets; without
// one, or as an argument of `comment`, `message` or `str`, the current FEN.
//
// The pattern's squares and colours are mapped through the transforms in
// force; a square moved off the board is left out. Mapping the pattern does
// not count as a use of the transforms.

#include <cstdint>
#include <string>
#include <string_view>

#include "ast/fen.h"
#include "ast/leaves.h"
#include "chess/names.h"
#include "filters/families.h"
#include "frontend/handler_registry.h"
#include "frontend/parser.h"

namespace orvanta::zol {

namespace {

bool isFenSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads one pattern into a FenNode. A reason for failure ends the reading;
// `errorIndex` is then the 1-based index the message names.
class PatternReader {
public:
    PatternReader(Parser& parser, FenNode& node) : parser_(parser), node_(node) {}

    // The reason the pattern is malformed, empty when it is not.
    std::string read(std::string_view pattern) {
        std::size_t i = 0;
        while (i < pattern.size() && isFenSpace(pattern[i])) ++i;
        if (i == pattern.size()) return fail(pattern.size(), "too few ranks");
        for (; i < pattern.size() && !isFenSpace(pattern[i]); ++i) {
            if (std::string reason = readCharacter(pattern[i]); !reason.empty()) return fail(i + 1, reason);
        }
        // The index of the white space that ended the board part, or the
        // pattern's length.
        const std::size_t endIndex = i < pattern.size() ? i + 1 : pattern.size();
        if (rank_ != 0) return fail(endIndex, "too few ranks");
        if (file_ < 8) return fail(endIndex, "too few pieces in rank 1");
        return {};
    }

    std::size_t errorIndex = 0;

private:
    std::string fail(std::size_t index, std::string reason) {
        errorIndex = index;
        return reason;
    }

    std::string rankReason(std::string_view what) const { return std::string(what) + std::to_string(rank_ + 1); }

    std::string readCharacter(char c) {
        if (c == '/') {
            if (rank_ == 0) return "too many ranks";
            if (file_ < 8) return rankReason("too few pieces in rank ");
            --rank_;
            file_ = 0;
            previousDigit_ = false;
            return {};
        }
        if (c >= '1' && c <= '8') {
            if (previousDigit_) return "consecutive numbers in fen string";
            const int count = c - '0';
            if (count > 8 - file_) return rankReason("too many pieces in rank ");
            for (int k = 0; k < count; ++k) node_.emptySquares |= nextSquare();
            previousDigit_ = true;
            return {};
        }
        if (c == '0' || c == '9') return "invalid number";
        Bitboard* set = setOf(c);
        if (set == nullptr && c != '.') return "invalid character";
        if (file_ == 8) return rankReason("too many pieces in rank ");
        const Bitboard square = nextSquare();
        if (set != nullptr) *set |= square;
        previousDigit_ = false;
        return {};
    }

    // The set a square character adds to (colours after the transforms);
    // null for `.` and for a character that names no square.
    Bitboard* setOf(char c) {
        if (c == '_') return &node_.emptySquares;
        if (c == 'A' || c == 'a') return &node_.colorSquares[colorAfterTransforms(c == 'A' ? White : Black)];
        const PieceCode piece = pieceFromLetter(c);
        if (piece == NoPiece) return nullptr;
        const Color color = colorAfterTransforms(piece & 1 ? White : Black);
        return &node_.pieceSquares[color * 6 + piece / 2];
    }

    Color colorAfterTransforms(Color color) const {
        for (auto frame = parser_.transformStack.rbegin(); frame != parser_.transformStack.rend(); ++frame) {
            if (frame->barrier) break;
            if (frame->transform.invertColor) color = 1 - color;
        }
        return color;
    }

    // The square under the reading place, mapped through the transforms, and
    // moves on one file. Every square character is mapped, `.` too, so that
    // a square moved off the board drops the copy whatever it holds; the
    // result is then empty.
    Bitboard nextSquare() {
        Bitboard square = Bitboard{1} << (rank_ * 8 + file_);
        ++file_;
        for (auto frame = parser_.transformStack.rbegin(); frame != parser_.transformStack.rend(); ++frame) {
            if (frame->barrier) break;
            bool offBoard = false;
            square = frame->transform.mapSquares(square, offBoard);
            if (square == 0) {
                parser_.squareOffBoard = true;
                return 0;
            }
        }
        return square;
    }

    Parser& parser_;
    FenNode& node_;
    int rank_ = 7;
    int file_ = 0;
    bool previousDigit_ = false;
};

class FenHandler final : public PrefixHandler {
public:
    using PrefixHandler::PrefixHandler;

    std::unique_ptr<ZOLNode> parse(const Token& keyword) override {
        if (parser->messageArgumentMode || parser->peek().kind != TokenKind::StringLiteral) {
            auto node = makeNodeAt<CurrentFenNode>(keyword);
            node->end = keyword.end;
            return node;
        }
        const Token literal = parser->next();
        const std::string_view pattern = std::string_view(literal.text).substr(1, literal.text.size() - 2);
        if (pattern.empty()) {
            parser->report(literal.begin, "Empty string argument for 'fen' filter");
            return nullptr;
        }
        auto node = makeNodeAt<FenNode>(keyword);
        PatternReader reader(*parser, *node);
        if (const std::string reason = reader.read(pattern); !reason.empty()) {
            const std::optional<std::uint64_t> at =
                literal.begin ? std::optional<std::uint64_t>(*literal.begin + reader.errorIndex) : std::nullopt;
            parser->report(at, "Malformed FEN string: " + reason + " at index " + std::to_string(reader.errorIndex));
            return nullptr;
        }
        node->end = parser->currentToken.end;
        return node;
    }
};

}  // namespace

void registerFenHandlers() { registerPrefix<FenHandler>(TokenKind::KwFen); }

}  // namespace orvanta::zol
