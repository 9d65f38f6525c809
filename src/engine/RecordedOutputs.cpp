#include "engine/RecordedOutputs.h"

#include "results/DependentVariableList.h"

namespace sorvane {

std::vector<RecordedOutput> recordedOutputs(const ModelTree& tree) {
    // The application's own walk, so the columns always come in the order it expects.
    std::vector<RecordedOutput> list;
    for (const DependentVariable& variable : collectRecorders(tree.topLevelNodes()))
        list.push_back({variable.id(), lastPathComponent(variable.name())});
    return list;
}

} // namespace sorvane
