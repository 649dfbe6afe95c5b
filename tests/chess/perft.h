// Perft: the number of leaves of the legal move tree, and the table of
// published counts it is checked against. Shared by the tests and bench/.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chess/chess.h"

namespace orvanta::test {

// Counts the leaves `depth` plies deep. The last ply is counted from the move
// list, without making its moves.
class Perft {
public:
    std::uint64_t count(Position& pos, int depth) {
        if (depth <= 0) return 1;
        if (lists_.size() < static_cast<std::size_t>(depth)) lists_.resize(depth);
        return walk(pos, depth);
    }

private:
    std::uint64_t walk(Position& pos, int depth) {
        std::vector<Move>& moves = lists_[depth - 1];
        moves.clear();
        pos.legalMoves(moves);
        if (depth == 1) return moves.size();
        std::uint64_t leaves = 0;
        for (const Move m : moves) {
            pos.makeMove(m);
            leaves += walk(pos, depth - 1);
            pos.unmakeMove();
        }
        return leaves;
    }

    std::vector<std::vector<Move>> lists_;  // one per remaining depth, reused
};

struct PerftRow {
    std::string variant;  // a variant alias such as "chess" or "antichess"
    std::string fen;
    int depth;
    std::uint64_t nodes;
};

// Reads the tab-separated table (variant, FEN, depth, nodes) after its header
// line; an unreadable file gives no rows.
inline std::vector<PerftRow> readPerftTable(const std::string& path) {
    std::vector<PerftRow> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PerftRow row;
        std::string depth, nodes;
        if (std::getline(fields, row.variant, '\t') && std::getline(fields, row.fen, '\t') &&
            std::getline(fields, depth, '\t') && std::getline(fields, nodes, '\t')) {
            row.depth = std::stoi(depth);
            row.nodes = std::stoull(nodes);
            rows.push_back(row);
        }
    }
    return rows;
}

// Sets up the row's position in its variant; false when the FEN has an error.
inline bool setUp(Position& pos, const PerftRow& row) {
    pos.setVariant(variantFromName(row.variant));
    return pos.setFromFen(row.fen.c_str(), nullptr);
}

}  // namespace orvanta::test
