// formatValue and formatValueAt.

#include "values/format.h"

#include <string>

#include "chess/names.h"

namespace orvanta::zol {

namespace {

std::string setText(Bitboard set) {
    if (isSingle(set)) return squareName(lowestSquare(set));
    return "[" + squareSetText(set) + "]";
}

std::string positionText(const Position& board) {
    return "move " + std::to_string(board.fullmoveNumber) +
           (board.sideToMove == White ? "(wtm)" : "(btm)");
}

// The piece that bears the identity, as letter and square, searched on the
// occupied squares from a1 upwards.
std::string pieceText(std::uint16_t id, const Position& board) {
    for (Bitboard occupied = board.occupied[2]; occupied != 0; occupied &= occupied - 1) {
        const Square s = lowestSquare(occupied);
        if (board.pieceIds[s] == id)
            return pieceLetters[board.board[s]] + std::string(squareName(s));
    }
    return "[absent]";
}

// "Dictionary with 2 entries:", then one line per entry in dictionary order;
// entries are written without a board.
ZolString dictionaryText(const Dictionary& dictionary) {
    const std::size_t count = dictionary.size();
    ZolString text = ZolString::fromUtf8("Dictionary with " + std::to_string(count) +
                                         (count == 1 ? " entry" : " entries") +
                                         (count == 0 ? "" : ":"));
    const ZolString separator = ZolString::fromUtf8(": ");
    const ZolString newline = ZolString::fromUtf8("\n");
    for (const auto& [key, stored] : dictionary.entries()) {
        text.append(newline);
        text.append(formatValue(dictionaryValueToValue(key), nullptr));
        text.append(separator);
        text.append(formatValue(dictionaryValueToValue(stored), nullptr));
    }
    return text;
}

// The board of a position id, or null when the context holds none for it (a
// Position kept by a persistent variable may name a position of an earlier,
// longer game).
const Position* snapshot(const EvalContext& context, std::uint32_t positionId) {
    return positionId < context.boardSnapshots.size() ? &context.boardSnapshots[positionId]
                                                       : nullptr;
}

}  // namespace

ZolString formatValue(const Value& value, const Position* board) {
    switch (value.type()) {
    case ValueType::Empty: return ZolString::fromUtf8("<None>");
    case ValueType::Boolean: return ZolString::fromUtf8(value.asBoolean() ? "true" : "false");
    case ValueType::Numeric: return ZolString::fromUtf8(std::to_string(value.asNumeric()));
    case ValueType::Set: return ZolString::fromUtf8(setText(value.asSet()));
    case ValueType::Position:
        return ZolString::fromUtf8(board ? positionText(*board)
                                         : std::to_string(value.asPosition().positionId));
    case ValueType::Piece:
        return ZolString::fromUtf8(board ? pieceText(value.asPiece(), *board)
                                         : std::to_string(value.asPiece()));
    case ValueType::String: return value.asString();
    case ValueType::Dictionary: return dictionaryText(value.asDictionary());
    }
    return ZolString();
}

ZolString formatValueAt(const Value& value, const EvalContext& context) {
    if (value.type() != ValueType::Position)
        return formatValue(value, snapshot(context, context.currentPositionId));
    const PositionEntry& entry = value.asPosition();
    ZolString text = formatValue(value, snapshot(context, entry.positionId));
    if (entry.variationDepth != 0)
        text.append(ZolString::fromUtf8("[" + std::to_string(entry.positionId) + "]"));
    return text;
}

}  // namespace orvanta::zol
