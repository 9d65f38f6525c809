/*
 * Explains why a model path gave no tree, and collects a built tree's port paths so that table
 * rows can be checked against them. modelPathProblem goes by the finished build first and looks at
 * the file only when there is no tree; modelPortsOf fills the two sets that ModelPorts::holds then
 * searches.
 */
#include "document/ModelPathCheck.h"

#include "common/ReadableFile.h"
#include "document/ModelPaths.h"
#include "document/SettingKeys.h"

#include <QCoreApplication>

#include <vector>

namespace sorvane {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ModelPathCheck", text);
}

} // namespace

std::optional<QString> modelPathProblem(const QString& resolvedPath, const ModelTreeBuild& build) {
    if (resolvedPath.isEmpty() || build.built())
        return std::nullopt;
    if (const auto problem = readableFileProblem(resolvedPath)) {
        // These English words serve as codes and must match what readableFileProblem returns; a
        // problem with other words is reported as unreadable.
        if (*problem == QLatin1String("no such file"))
            return tr("The model %1 does not exist.").arg(resolvedPath);
        if (*problem == QLatin1String("not a file"))
            return tr("The model %1 is not a file.").arg(resolvedPath);
        return tr("The model %1 cannot be read.").arg(resolvedPath);
    }
    // Both texts go into one arg call, so a "%2" within the path is not taken for a placeholder.
    if (build.failed())
        return tr("The model %1 is not a usable model document (%2).")
            .arg(resolvedPath, build.failure);
    return tr("The model %1 is not a model document.").arg(resolvedPath);
}

bool ModelPorts::holds(const QString& path, const QString& listKey) const {
    return listKey == SettingKeys::outputs ? all.contains(path) : inputs.contains(path);
}

ModelPorts modelPortsOf(const ModelTree& tree) {
    ModelPorts ports;
    // Nodes wait on a heap-held stack, so a deeply nested model cannot exhaust the call stack. The
    // visiting order does not matter, as the results are sets.
    std::vector<const ModelNode*> pending(tree.topLevelNodes().begin(), tree.topLevelNodes().end());
    while (!pending.empty()) {
        const ModelNode* node = pending.back();
        pending.pop_back();
        if (node->isPort()) {
            const QString path = portPathForNode(*node);
            if (!path.isEmpty()) {
                ports.all.insert(path);
                if (node->className() == QLatin1String("QXINPUT"))
                    ports.inputs.insert(path);
            }
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    return ports;
}

} // namespace sorvane
