// The legality analyser: could this board have arisen in a game of standard
// chess?
//
// Every reason found becomes a message; the board passes when there is none.
// The basic tests read the material and the checks. The full analysis
// reasons backwards from the start position: every pawn needs a start file of
// its own, a pawn that changed file captured something, surplus pieces were
// promoted from missing pawns, and pieces still shut in behind their pawns
// never left home. Last, a check is chased backwards through the moves that
// could have given it: when none could have, the check is impossible.
//
// The analyser reads the board only through the rule flags of its services
// (the check test, reverse moves), never through its variant. It never
// touches the caller's board: the one step that makes moves (the retraction
// of checks) works on a per-thread copy.

#include "chess/legality.h"

#include <algorithm>
#include <initializer_list>

#include "chess/attacks.h"
#include "chess/legality_internal.h"

namespace orvanta {

namespace {

constexpr Bitboard LightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;

int popCount(Bitboard b) { return __builtin_popcountll(b); }

// A square named as White sees it; for Black the same square seen from the
// other end of the board (c1 becomes c8).
constexpr Square whiteSquare(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }
constexpr Bitboard homeBit(Color side, const char* name) {
    return squareBit(side == White ? whiteSquare(name) : whiteSquare(name) ^ 56);
}
constexpr Square homeSquare(Color side, const char* name) { return lowestSquare(homeBit(side, name)); }
Bitboard homeSet(Color side, std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names) set |= homeBit(side, name);
    return set;
}
constexpr Bitboard homeRank(Color side, int rank) { return rankBits(side == White ? rank - 1 : 8 - rank); }

LegalityArgument colorArg(Color c) { return {ArgColor, c}; }
LegalityArgument pieceArg(Color c, PieceType t) { return {ArgPiece, makePiece(c, t)}; }
LegalityArgument typeArg(PieceType t) { return {ArgPieceType, t}; }
LegalityArgument setArg(Bitboard b) { return {ArgBitboard, b}; }
LegalityArgument squareArg(Square s) { return {ArgSquare, s}; }
LegalityArgument countArg(int n) { return {ArgCount, static_cast<std::uint64_t>(n)}; }
LegalityArgument choiceArg(bool second) { return {ArgCount, second ? 1u : 0u}; }
LegalityArgument squareColorArg(SquareColor c) { return {ArgSquareColor, c}; }

// The standard initial placement, compared through the placement part of
// the position key.
std::uint64_t startPlacementKey() {
    static const std::uint64_t key = [] {
        Position start;
        start.setStandard();
        return start.pieceSquareKey();
    }();
    return key;
}

// A bishop of `side` on its promotion rank whose every diagonal neighbour
// towards its own side holds an opponent pawn.
bool onTrappedPromotionSquare(const Position& pos, Color side, Square s) {
    const Color them = side ^ 1;
    return !(pawnAttackTable[them][s] & ~pos.pieces[them][Pawn]);
}

// What the home squares of one side tell about the pieces it lost.
struct HomeFacts {
    bool darkBishopLost;
    bool lightBishopLost;
    bool queenLost;
    bool rookLost[2];            // [queenside, kingside]: confined behind its pawns, and gone
    bool rookBeyondCapture[2];   // ... and no enemy pawn can have taken it there
};

HomeFacts homeFacts(const Position& pos, Color side) {
    const Color them = side ^ 1;
    const Bitboard* own = pos.pieces[side];
    auto has = [side](Bitboard set, const char* square) { return (set & homeBit(side, square)) != 0; };
    auto pawnsOn = [&](std::initializer_list<const char*> squares) {
        const Bitboard wanted = homeSet(side, squares);
        return (own[Pawn] & wanted) == wanted;
    };
    const bool queensideBishopLost = pawnsOn({"b2", "d2"}) && !has(own[Bishop], "c1");
    const bool kingsideBishopLost = pawnsOn({"e2", "g2"}) && !has(own[Bishop], "f1");
    const Bitboard rooks = own[Rook];

    HomeFacts facts;
    // White's queenside bishop is the dark one, Black's the light one.
    facts.darkBishopLost = side == White ? queensideBishopLost : kingsideBishopLost;
    facts.lightBishopLost = side == White ? kingsideBishopLost : queensideBishopLost;
    facts.queenLost = pawnsOn({"b2", "c2", "d2", "e2", "f2", "g2"}) && has(own[Bishop], "c1") &&
                      has(own[Bishop], "f1") && !has(own[Queen], "d1");
    facts.rookLost[0] = has(own[Bishop], "c1") && pawnsOn({"b2", "d2"}) &&
                        (has(own[Pawn], "a2") || has(own[Pawn], "a3")) && !has(rooks, "a1") &&
                        !has(rooks, "b1") && !has(rooks, "a2");
    facts.rookLost[1] = has(own[Bishop], "f1") && pawnsOn({"e2", "g2"}) &&
                        (has(own[Pawn], "h2") || has(own[Pawn], "h3")) && !has(rooks, "g1") &&
                        !has(rooks, "h1") && !has(rooks, "h2");
    facts.rookBeyondCapture[0] = facts.rookLost[0] && !has(pos.pieces[them][Pawn], "a2");
    facts.rookBeyondCapture[1] = facts.rookLost[1] && !has(pos.pieces[them][Pawn], "h2");
    return facts;
}

class Analysis {
public:
    Analysis(const Position& board, std::vector<LegalityMessage>& out) : pos_(board), out_(out) {
        for (const Color c : {White, Black}) {
            total_[c] = popCount(pos_.occupied[c]);
            for (PieceType t = Pawn; t <= King; ++t) count_[c][t] = popCount(pos_.pieces[c][t]);
            inCheck_[c] = pos_.inCheck(c);
        }
    }

    void basicTests();
    void fullAnalysis();

private:
    void add(int id, std::initializer_list<LegalityArgument> args, bool detail = false) {
        out_.push_back({id, args, detail});
    }
    int missing(Color c) const { return 16 - total_[c]; }
    Bitboard set(Color c, PieceType t) const { return pos_.pieces[c][t]; }

    // A side's bishops of one square colour and how many of them must be
    // promoted pawns.
    struct BishopGroup {
        Bitboard bishops;
        int excess;
        bool allTrapped;  // every one on a trapped promotion square
    };
    BishopGroup bishopGroup(Color x, SquareColor colour, const HomeFacts& facts) const;

    void checkParity();
    void trappedBishops(Color c);
    void wallRooks(Color c);
    void promotions(Color x);
    // One side's count of promotions: what its pieces require, what its
    // pawns allow and the captures they need.
    struct PromotionCount {
        int required = 0;         // P
        int possible = 0;         // Q
        int captures = 0;         // S, implied by the pawn structure alone
        int capturesNeeded = 0;   // T, with the required promotions
        int opponentMissing = 0;  // M
        bool blockade = false;    // the opponent's pawns all at home
        Bitboard missingStarts = 0;
        unsigned promotionFiles = 0;
    };
    void promotionDetails(Color x, const HomeFacts& facts, const PromotionCount& count);
    void missingBishops(Color x);
    void impossibleCheck();

    const Position& pos_;
    std::vector<LegalityMessage>& out_;
    int total_[2];
    int count_[2][6];
    bool inCheck_[2];
    bool manyAttackers_ = false;
};

void Analysis::basicTests() {
    if (!count_[White][King]) add(1, {});
    if (!count_[Black][King]) add(2, {});
    if (count_[White][King] > 1) add(3, {setArg(set(White, King))});
    if (count_[Black][King] > 1) add(4, {setArg(set(Black, King))});

    const Color toMove = pos_.sideToMove, other = toMove ^ 1;
    if (inCheck_[other]) {
        if (inCheck_[toMove])
            add(6, {});
        else
            add(5, {colorArg(other)});
    }

    const Bitboard pawns = pos_.pieces[White][Pawn] | pos_.pieces[Black][Pawn];
    if (const Bitboard edge = pawns & Rank1) add(7, {countArg(popCount(edge)), setArg(edge)});
    if (const Bitboard edge = pawns & Rank8) add(8, {countArg(popCount(edge)), setArg(edge)});

    if (inCheck_[White] != inCheck_[Black]) {
        const Color checked = inCheck_[White] ? White : Black;
        if (count_[checked][King] == 1) {
            const Square king = lowestSquare(set(checked, King));
            const Bitboard attackers = pos_.attackersOf(king, checked ^ 1);
            if (popCount(attackers) >= 3) {
                add(9, {colorArg(checked), squareArg(king), countArg(popCount(attackers)),
                        setArg(attackers)});
                manyAttackers_ = true;
            }
        }
    }

    for (const Color c : {White, Black}) {
        if (total_[c] >= 17)
            add(11, {colorArg(c), countArg(total_[c])});
        else if (count_[c][Pawn] >= 9)
            add(10, {colorArg(c), countArg(count_[c][Pawn]), setArg(set(c, Pawn))});
    }

    // A king behind the enemy's unbroken pawn guard cannot have got there.
    for (const Color c : {White, Black}) {
        const Color them = c ^ 1;
        const Bitboard guard = homeSet(them, {"b2", "c2", "f2", "g2"});
        const Bitboard behind = homeRank(them, 1) | homeRank(them, 2);
        if (count_[c][King] == 1 && (set(c, King) & behind) && (set(them, Pawn) & guard) == guard)
            add(17, {pieceArg(c, King), setArg(set(c, King))});
    }
}

void Analysis::fullAnalysis() {
    checkParity();
    for (const Color c : {White, Black}) trappedBishops(c);
    for (const Color c : {White, Black}) wallRooks(c);
    for (const Color c : {White, Black})
        if (count_[c][Pawn] <= 8 && total_[White] <= 16 && total_[Black] <= 16) promotions(c);
    for (const Color c : {White, Black}) missingBishops(c);
    if (inCheck_[White] != inCheck_[Black] && !manyAttackers_) impossibleCheck();
}

// With all pawns at home but for the rook pawns' first step, every move of a
// piece changes the colour of its square; the parities of the pieces on
// light and dark squares then follow from the number of moves played, hence
// from the side to move. A missing queen can only have been taken on its
// own square, by a piece that changed colour once more.
void Analysis::checkParity() {
    for (const Color c : {White, Black}) {
        if (!(total_[c] == 16 || (total_[c] == 15 && !count_[c][Queen]))) return;
        if (count_[c][Pawn] != 8) return;
        const Bitboard allowed = homeRank(c, 2) | homeBit(c, "a3") | homeBit(c, "h3");
        if (set(c, Pawn) & ~allowed) return;
    }
    const bool blackToMove = pos_.sideToMove == Black;
    const bool light = popCount(pos_.occupied[2] & LightSquares) & 1;
    const bool dark = popCount(pos_.occupied[2] & DarkSquares) & 1;
    const bool whiteQueenGone = count_[White][Queen] == 0, blackQueenGone = count_[Black][Queen] == 0;
    if (light != (blackToMove ^ whiteQueenGone) || dark != (blackToMove ^ blackQueenGone))
        add(36, {colorArg(pos_.sideToMove)});
}

void Analysis::trappedBishops(Color c) {
    const Color them = c ^ 1;
    const int forward = c == White ? 8 : -8;
    for (Bitboard bishops = set(c, Bishop); bishops; bishops &= bishops - 1) {
        const Square s = lowestSquare(bishops);
        bool trapped = false;
        if (squareBit(s) & homeRank(c, 1)) {
            // Shut in at home by its own pawns; c1 and f1 are a bishop's own
            // squares.
            const int file = fileOf(s);
            trapped = file != 2 && file != 5 && !(pawnAttackTable[c][s] & ~set(c, Pawn));
        } else if (squareBit(s) & homeRank(c, 8)) {
            // Promoted behind enemy pawns that have never moved.
            const Bitboard below = squareBit(static_cast<Square>(s - forward));
            trapped = onTrappedPromotionSquare(pos_, c, s) &&
                      (count_[c][Pawn] > 7 || (set(them, Pawn) & below));
        }
        if (trapped) add(18, {colorArg(c), typeArg(Bishop), squareArg(s)});
    }
}

// Rooks cannot pass a complete wall of pawns on their second and third
// ranks, neither out nor in.
void Analysis::wallRooks(Color c) {
    const Color them = c ^ 1;
    const Bitboard pawns = set(c, Pawn);
    for (int f = 0; f < 8; ++f)
        if (!(pawns & fileBits(f))) return;
    if (popCount(pawns & (homeRank(c, 2) | homeRank(c, 3))) != 8) return;

    const Bitboard home = homeRank(c, 1) | homeRank(c, 2);
    if (const Bitboard escaped = set(c, Rook) & ~home)
        add(19, {colorArg(c), typeArg(Rook), countArg(popCount(escaped)), setArg(escaped)});
    if (count_[them][Pawn] <= 8 && total_[c] <= 16) {
        const Bitboard entrenched = set(them, Rook) & home;
        const int r = popCount(entrenched);
        if (r > std::min(16 - total_[c], 8 - count_[them][Pawn]))
            add(19, {colorArg(them), typeArg(Rook), countArg(r), setArg(entrenched)});
    }
}

Analysis::BishopGroup Analysis::bishopGroup(Color x, SquareColor colour, const HomeFacts& facts) const {
    BishopGroup group{set(x, Bishop) & (colour == Light ? LightSquares : DarkSquares), 0, false};
    if (!group.bishops) return group;
    Bitboard trapped = 0;
    for (Bitboard b = group.bishops & homeRank(x, 8); b; b &= b - 1)
        if (onTrappedPromotionSquare(pos_, x, lowestSquare(b))) trapped |= squareBit(lowestSquare(b));
    // Bishops shut in on promotion squares were all promoted; otherwise one
    // of the colour may be the original, unless that one is lost at home.
    group.allTrapped = trapped == group.bishops;
    const bool lost = colour == Light ? facts.lightBishopLost : facts.darkBishopLost;
    group.excess = group.allTrapped ? popCount(trapped) : popCount(group.bishops) + lost - 1;
    return group;
}

void Analysis::promotions(Color x) {
    const Color y = x ^ 1;
    const Bitboard pawns = set(x, Pawn);

    Bitboard examined;
    const bool structureImpossible = !legality::pawnStartFilesFeasible(pawns, x, examined);
    if (structureImpossible) add(16, {colorArg(x), setArg(examined)});

    PromotionCount count;
    const int s = count.captures = legality::minimumPawnCaptures(pawns);
    const int m = count.opponentMissing = missing(y);
    if (m < s) add(15, {colorArg(x), countArg(s), colorArg(y), countArg(m), choiceArg(m > 0)});

    const HomeFacts facts = homeFacts(pos_, x);

    // Surplus pieces of each kind are promoted pawns.
    const int lostRooks = facts.rookLost[0] + facts.rookLost[1];
    int p = std::max(0, count_[x][Knight] - 2);
    p += std::max(0, count_[x][Queen] - (facts.queenLost ? 0 : 1));
    p += bishopGroup(x, Light, facts).excess + bishopGroup(x, Dark, facts).excess;
    p += std::max(0, count_[x][Rook] + lostRooks - 2);

    count.required = p;
    count.blockade = popCount(set(y, Pawn) & homeRank(y, 2)) == 8;
    const int q = count.possible = count.blockade ? 0 : 8 - count_[x][Pawn];

    count.capturesNeeded = s;
    bool tooManyCaptures = false;
    if (p > 0 && q >= p && !structureImpossible) {
        count.capturesNeeded +=
            legality::promotionCost(pos_, x, p, count.missingStarts, count.promotionFiles);
        tooManyCaptures = m < count.capturesNeeded;
    }

    // Everything x lost was taken by y's pawns, yet a piece x lost at home
    // cannot have been reached by a pawn.
    if (missing(x) != 0 && missing(x) == legality::minimumPawnCaptures(set(y, Pawn))) {
        const auto lost = [&](const char* square, PieceType type) {
            add(35, {colorArg(x), colorArg(y), squareArg(homeSquare(x, square)), typeArg(type)});
        };
        if (facts.queenLost && !(set(x, Queen) & homeBit(x, "e1"))) lost("d1", Queen);
        if (facts.rookBeyondCapture[0]) lost("a1", Rook);
        if (facts.rookBeyondCapture[1]) lost("h1", Rook);
        if (facts.lightBishopLost) lost(x == White ? "f1" : "c1", Bishop);
        if (facts.darkBishopLost) lost(x == White ? "c1" : "f1", Bishop);
    }

    if (!tooManyCaptures && q >= p) return;
    // King and queen swapped at home: the queen was never lost, only moved.
    const bool swapped = (set(x, King) & homeBit(x, "d1")) && (set(x, Queen) & homeBit(x, "e1"));
    if (p == 1 && facts.queenLost && swapped) {
        add(13, {colorArg(x)});
        return;
    }
    if (q < p)
        add(20, {countArg(p), colorArg(x), countArg(q), choiceArg(q > 0), choiceArg(q != 1)});
    else
        add(21, {countArg(p), colorArg(x)});
    promotionDetails(x, facts, count);
}

// The details that explain message 20 or 21, in a fixed order.
void Analysis::promotionDetails(Color x, const HomeFacts& facts, const PromotionCount& count) {
    const Color y = x ^ 1;
    const bool detail = true;
    auto presence = [&](int id, PieceType type, int excess) {
        add(id, {countArg(count_[x][type]), pieceArg(x, type), setArg(set(x, type)), countArg(excess)},
            detail);
    };
    if (count_[x][Knight] > 2) presence(22, Knight, count_[x][Knight] - 2);
    if (count_[x][Queen] > 1 || (count_[x][Queen] == 1 && facts.queenLost)) {
        presence(25, Queen, count_[x][Queen] - (facts.queenLost ? 0 : 1));
        if (facts.queenLost) add(26, {pieceArg(x, Queen), squareArg(homeSquare(x, "d1"))}, detail);
    }
    const int lostRooks = facts.rookLost[0] + facts.rookLost[1];
    if (count_[x][Rook] > 2 || count_[x][Rook] + lostRooks > 2) {
        presence(24, Rook, count_[x][Rook] + lostRooks - 2);
        if (facts.rookLost[1])
            add(27, {{ArgLateral, 1}, pieceArg(x, Rook), setArg(homeSet(x, {"g1", "h1", "h2"}))}, detail);
        if (facts.rookLost[0])
            add(27, {{ArgLateral, 0}, pieceArg(x, Rook), setArg(homeSet(x, {"a1", "b1", "a2"}))}, detail);
    }
    for (const SquareColor colour : {Dark, Light}) {
        const BishopGroup group = bishopGroup(x, colour, facts);
        if (group.excess <= 0) continue;
        add(23, {countArg(popCount(group.bishops)), squareColorArg(colour), pieceArg(x, Bishop),
                 setArg(group.bishops), countArg(group.excess), choiceArg(group.allTrapped)},
            detail);
        if (colour == Dark ? facts.darkBishopLost : facts.lightBishopLost) {
            const char* home = (colour == Dark) == (x == White) ? "c1" : "f1";
            add(28, {squareColorArg(colour), pieceArg(x, Bishop), squareArg(homeSquare(x, home))}, detail);
        }
    }
    if (count.blockade) {
        add(29, {colorArg(x), colorArg(y)}, detail);
        return;
    }
    const int q = count.possible, s = count.captures, m = count.opponentMissing;
    if (q < count.required) {
        add(30, {colorArg(x), countArg(q), choiceArg(q > 0)}, detail);
        return;
    }
    if (s > 0) add(32, {colorArg(x), countArg(s)}, detail);
    add(33, {countArg(count.required), colorArg(x), countArg(count.capturesNeeded - s)}, detail);
    add(31, {colorArg(y), countArg(m), choiceArg(m > 0)}, detail);
    add(34, {setArg(count.missingStarts), {ArgFileSet, count.promotionFiles}}, detail);
}

// Pawns that captured onto their third rank beside a pawn still at home took
// the pieces the other side is missing; a missing bishop of the other square
// colour cannot have been among them.
void Analysis::missingBishops(Color x) {
    const Color y = x ^ 1;
    if (count_[x][Pawn] > 8 || total_[y] > 15) return;
    const Bitboard pawns = set(x, Pawn);
    Bitboard z = 0;
    for (Bitboard third = pawns & homeRank(x, 3); third; third &= third - 1) {
        const Square s = lowestSquare(third);
        if (pawns & homeRank(x, 2) & fileBits(fileOf(s))) z |= squareBit(s);
    }
    if (!z || popCount(z) != missing(y)) return;
    const Bitboard bishops = set(y, Bishop);
    if ((z & LightSquares) || (bishops & LightSquares)) {
        if (!(z & DarkSquares) && !(bishops & DarkSquares))
            add(37, {colorArg(y), squareColorArg(Dark), colorArg(x), squareColorArg(Light), setArg(z)});
    } else {
        add(37, {colorArg(y), squareColorArg(Light), colorArg(x), squareColorArg(Dark), setArg(z)});
    }
}

void Analysis::impossibleCheck() {
    thread_local Position scratch;
    scratch = pos_;
    legality::RetractionBudget budget;
    const Color checked = inCheck_[White] ? White : Black;
    if (legality::isImpossibleCheck(scratch, checked, budget)) add(14, {colorArg(checked)});
}

}  // namespace

namespace legality {

namespace {

bool impossibleAtDepth(Position& pos, Color side, RetractionBudget& budget, int depth) {
    if (!pos.inCheck(side)) return false;
    if (depth >= budget.maxDepth) return false;
    // One list per depth, kept for the thread: nothing is allocated once
    // the lists have grown.
    thread_local std::vector<std::vector<Move>> lists;
    if (lists.size() <= static_cast<std::size_t>(depth)) lists.resize(depth + 1);
    std::vector<Move>& retractions = lists[depth];
    retractions.clear();

    const Color saved = pos.sideToMove;
    pos.setSideToMove(side);
    pos.legalReverseMoves(retractions);
    bool impossible = true;
    for (const Move m : retractions) {
        if (budget.retractionsLeft <= 0) {
            impossible = false;
            break;
        }
        --budget.retractionsLeft;
        pos.makeMove(m);
        const Color other = side ^ 1;
        const bool otherImpossible = pos.inCheck(other) && impossibleAtDepth(pos, other, budget, depth + 1);
        pos.unmakeMove();
        if (!otherImpossible) {
            impossible = false;
            break;
        }
    }
    pos.setSideToMove(saved);
    return impossible;
}

}  // namespace

bool isImpossibleCheck(Position& pos, Color side, RetractionBudget& budget) {
    return impossibleAtDepth(pos, side, budget, 0);
}

}  // namespace legality

bool analyzeLegality(const Position& board, std::vector<LegalityMessage>& out, bool basicOnly) {
    out.clear();
    if (!board.occupied[2]) return true;
    if (board.pieceSquareKey() == startPlacementKey()) {
        if (board.sideToMove == Black) out.push_back({12, {}, false});
        return out.empty();
    }
    Analysis analysis(board, out);
    analysis.basicTests();
    if (!basicOnly) analysis.fullAnalysis();
    return out.empty();
}

}  // namespace orvanta
