#pragma once

#include "document/ModelTree.h"

#include <QString>

#include <vector>

namespace sorvane {

// One output the model records, as the results file labels it.
struct RecordedOutput {
    QString id;    // the port's id
    QString label; // the port's name as the application matches it
};

// The recorded outputs (those whose "recordp" is true) in the order the application collects
// them from the tree: the top-level components in order, a level's sub-components before its
// own outputs, each outputs group in its (sorted) order.
std::vector<RecordedOutput> recordedOutputs(const ModelTree& tree);

} // namespace sorvane
