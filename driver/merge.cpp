// Merging worker results. Numbers compare as signed 64-bit integers and sums
// wrap; strings compare by the collation of the default locale, and values
// the collation ranks level keep the value merged first. A variable without
// a value (left so by `unbind`) never conflicts: the side that has a value wins.

#include "driver/merge.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "driver/run_state.h"
#include "values/sort_key.h"
#include "values/value.h"

namespace orvanta::zol {

namespace {

std::int64_t wrappingSum(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Whether the worker's string replaces the kept one under Min (or Max).
bool workerStringWins(const ZolString& kept, const ZolString& worker, MergeStrategy strategy) {
    int order = collate(worker, kept);
    return strategy == MergeStrategy::Min ? order < 0 : order > 0;
}

std::int64_t integerOf(const ZolString& text) {
    std::int64_t number = 0;
    if (!text.toInteger(&number)) return 0;
    return number;
}

ZolString integerText(std::int64_t number) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, number);
    return ZolString::fromUtf8(text);
}

void mergeEntry(DictionaryScalar& target, const DictionaryScalar& worker, MergeStrategy strategy) {
    const auto* targetNumber = std::get_if<std::int64_t>(&target);
    const auto* workerNumber = std::get_if<std::int64_t>(&worker);
    const auto* targetText = std::get_if<ZolString>(&target);
    const auto* workerText = std::get_if<ZolString>(&worker);
    switch (strategy) {
    case MergeStrategy::Min:
    case MergeStrategy::Max:
        if (targetNumber && workerNumber) {
            bool min = strategy == MergeStrategy::Min;
            if (min ? *workerNumber < *targetNumber : *workerNumber > *targetNumber) target = *workerNumber;
            return;
        }
        if (targetText && workerText) {
            if (workerStringWins(*targetText, *workerText, strategy)) target = *workerText;
            return;
        }
        break;
    case MergeStrategy::Sum:
        if (targetNumber && workerNumber) {
            target = wrappingSum(*targetNumber, *workerNumber);
            return;
        }
        if (std::holds_alternative<Bitboard>(target) && std::holds_alternative<Bitboard>(worker)) {
            target = std::get<Bitboard>(target) | std::get<Bitboard>(worker);
            return;
        }
        break;
    case MergeStrategy::IntMin:
    case MergeStrategy::IntMax:
    case MergeStrategy::IntSum:
        if (targetText && workerText) {
            std::int64_t kept = integerOf(*targetText);
            std::int64_t other = integerOf(*workerText);
            std::int64_t merged = strategy == MergeStrategy::IntSum ? wrappingSum(kept, other)
                                  : strategy == MergeStrategy::IntMin ? std::min(kept, other)
                                                                      : std::max(kept, other);
            target = integerText(merged);
            return;
        }
        break;
    case MergeStrategy::None:
        break;
    }
    std::abort();
}

// Whether the strategy merges values of this kind; other kinds keep the
// run's value.
bool strategyHandles(ValueType type, MergeStrategy strategy) {
    switch (strategy) {
    case MergeStrategy::Min:
    case MergeStrategy::Max:
        return type == ValueType::Numeric || type == ValueType::String;
    case MergeStrategy::Sum:
        return type == ValueType::Numeric || type == ValueType::Set;
    default:
        return false;
    }
}

// A copy of a worker's value for the run. A dictionary gets a map of its
// own: the worker's thread still holds the one it shares, so the run's later
// merges never edit a map another thread can reach.
Value runCopy(const Value& worker) {
    Value copy = worker;
    if (copy.type() == ValueType::Dictionary) copy.asDictionary().edit();
    return copy;
}

void mergeValue(Value& run, const Value& worker, MergeStrategy strategy) {
    if (worker.type() == ValueType::Empty) return;
    if (run.type() == ValueType::Empty) {
        run = runCopy(worker);
        return;
    }
    if (worker.type() == ValueType::Dictionary) {
        if (run.type() != ValueType::Dictionary) std::abort();
        mergeDictionaries(run.asDictionary(), worker.asDictionary(), strategy);
        return;
    }
    if (!strategyHandles(worker.type(), strategy)) return;
    if (run.type() != worker.type()) std::abort();
    switch (worker.type()) {
    case ValueType::Numeric: {
        std::int64_t kept = run.asNumeric();
        std::int64_t other = worker.asNumeric();
        if (strategy == MergeStrategy::Sum) run = Value::makeNumeric(wrappingSum(kept, other));
        else if (strategy == MergeStrategy::Min ? other < kept : other > kept) run = worker;
        return;
    }
    case ValueType::String:
        if (workerStringWins(run.asString(), worker.asString(), strategy)) run = worker;
        return;
    case ValueType::Set:
        run = Value::makeSet(run.asSet() | worker.asSet());
        return;
    default:
        return;
    }
}

}  // namespace

void mergeDictionaries(Dictionary& target, const Dictionary& worker, MergeStrategy strategy) {
    if (worker.empty()) return;
    Dictionary::Map& entries = target.edit();
    for (const auto& [key, value] : worker.entries()) {
        auto [kept, inserted] = entries.try_emplace(key, value);
        if (!inserted) mergeEntry(kept->second, value, strategy);
    }
}

void RunResults::mergeWorkerResults(const RunResults& worker) {
    totalMatches += worker.totalMatches;
    matchingGames += worker.matchingGames;
    for (const auto& [name, variable] : worker.persistentVariables) {
        auto [kept, inserted] = persistentVariables.try_emplace(name, variable);
        if (inserted)
            kept->second.value = runCopy(variable.value);
        else
            mergeValue(kept->second.value, variable.value, variable.mergeStrategy);
    }
}

}  // namespace orvanta::zol
