// ParsedQuery: what a parse hands to the evaluator and the driver. This part
// holds the command pipes, the syntax tree, the variable table and the value
// slots; the tables of the filters are added by the layers that define them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "values/command_pipe.h"
#include "values/table_rows.h"
#include "values/value.h"
#include "values/value_type.h"

namespace orvanta::zol {

// How the values of a global variable from several worker threads are merged
// at the end of a run. The int forms are those of dictionaries with Numeric
// keys.
enum class MergeStrategy : std::uint8_t {
    None = 0,  // not mergeable: the run uses no worker threads
    Min = 1,
    Max = 2,
    Sum = 3,  // union for square sets
    IntMin = 4,
    IntMax = 5,
    IntSum = 6,
};

// One row of the variable table per value slot, in the order the slots were
// handed out.
struct VariableInfo {
    std::uint32_t slot = 0;  // index into ParsedQuery::slots
    // Set for variables declared persistent and for dictionaries: such a
    // variable keeps its value across the games of a run.
    bool global = false;
    // The `persistent` or `dictionary` declaration carries the word "quiet":
    // the value is not printed at the end of the run, but is merged and
    // seen by the end bodies like any other.
    bool quiet = false;
    MergeStrategy mergeStrategy = MergeStrategy::None;
    std::string name;
    ValueType type = ValueType::Empty;  // the declared type
};

class QueryContainer;  // the root of the syntax tree (ast/structure.h)
class CompoundNode;    // the body of a zolbegin or zolend filter (ast/structure.h)
class ZOLErrorRenderer;  // prints run-time messages (eval/error_renderer.h)
class WritefileStreams;  // the open files of writefile (eval/files.h)

// The tree's classes live in a layer above this one, so the root is owned
// together with the function that destroys it, given by whoever builds it.
struct QueryTreeDeleter {
    void (*destroy)(QueryContainer* root) noexcept = nullptr;
    void operator()(QueryContainer* root) const noexcept { destroy(root); }
};
using QueryTree = std::unique_ptr<QueryContainer, QueryTreeDeleter>;

struct ParsedQuery {
    CommandPipeRegistry pipes;
    QueryTree root;
    std::vector<VariableInfo> variables;
    std::vector<Value> slots;  // one per variable, indexed by slot number
    // The rows of the sort and consecutivemoves filters, in the order they
    // were made; a node names its row by the row's id.
    std::vector<SortTableRow> sortRows;
    std::vector<ConsecutivemovesTableRow> consecutivemovesRows;
    // The bodies of the zolbegin and zolend filters in the tree, in the order
    // they were parsed; the tree owns them.
    std::vector<const CompoundNode*> beginBodies;
    std::vector<const CompoundNode*> endBodies;
    // Not owned; null after a parse. The driver sets them before a run.
    // The lock around the file work of readfile and writefile: set for the
    // queries that run beside others (worker threads, output-name queries).
    std::mutex* fileAccessMutex = nullptr;
    // The process-wide open files of writefile; null disables both file
    // filters (secure mode).
    WritefileStreams* writefileStreams = nullptr;
    ZOLErrorRenderer* errorRenderer = nullptr;
};

// Prepares the slots of a query parsed without error: non-global slots become
// Empty; global Numeric, Set, String and Dictionary slots get the empty value
// of their type (a String its own new empty text); other global slots are
// left as they are.
void initializeVariableSlots(ParsedQuery& query);

}  // namespace orvanta::zol
