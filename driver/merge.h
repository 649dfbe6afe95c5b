// The merge of a worker's results into the run's: counts add up, persistent
// variables and dictionaries combine by their merge strategy.
#pragma once

#include "values/dictionary.h"
#include "values/parsed_query.h"

namespace orvanta::zol {

// Merges a worker's dictionary into the run's one, entry by entry in key
// order. A value of a kind the strategy does not handle aborts.
void mergeDictionaries(Dictionary& target, const Dictionary& worker, MergeStrategy strategy);

}  // namespace orvanta::zol
