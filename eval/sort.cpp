// Sort candidates and their merge into the tables, and numeric ranges.

#include "eval/sort.h"

#include "ast/ast.h"
#include "eval/cases.h"
#include "eval/evaluate.h"

namespace orvanta::zol {

namespace {

template <class Row>
void mergeInto(Row& row, const SortCandidate& candidate, bool keepAllBest) {
    if (SortKey::less(candidate.key, row.best)) {
        row.best = candidate.key;
        row.comments = candidate.comments;
    } else if (keepAllBest && !SortKey::less(row.best, candidate.key)) {
        row.comments.insert(row.comments.begin(), candidate.comments.begin(), candidate.comments.end());
    }
}

bool numericBound(EvalContext& context, const ZOLNode& bound, Game& game, std::int64_t& number) {
    Value value;
    if (evaluate(value, context, bound, game).type() != ValueType::Numeric) return false;
    number = value.asNumeric();
    return true;
}

}  // namespace

void mergeSortCandidates(EvalContext& context, ParsedQuery& query) {
    for (const SortCandidate& candidate : context.sortCandidates) {
        if (candidate.table == SortCandidateRow) {
            if (candidate.row < query.sortRows.size())
                mergeInto(query.sortRows[candidate.row], candidate, context.keepAllBest);
        } else if (candidate.row < query.consecutivemovesRows.size()) {
            mergeInto(query.consecutivemovesRows[candidate.row], candidate, context.keepAllBest);
        }
    }
}

bool evaluateRangeOperands(EvalContext& context, const RangeNode& range, Game& game, std::int64_t& low,
                           std::int64_t& high) {
    if (!range.low || !numericBound(context, *range.low, game, low)) return false;
    if (!range.high) {
        high = low;
        return true;
    }
    return numericBound(context, *range.high, game, high);
}

}  // namespace orvanta::zol
