#include "engine/RecordedOutputs.h"

#include "results/DependentVariableList.h"

namespace sorvane {
namespace {

// The part after the last "/", a trailing "/" ignored: the key the application matches labels to.
QString lastPathComponent(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

std::vector<RecordedOutput> recordedOutputs(const ModelTree& tree) {
    // The application's own walk, so the columns always come in the order it expects.
    std::vector<RecordedOutput> list;
    for (const DependentVariable& variable : collectRecorders(tree.topLevelNodes()))
        list.push_back({variable.id(), lastPathComponent(variable.name())});
    return list;
}

} // namespace sorvane
