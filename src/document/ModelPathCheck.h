#pragma once

#include "document/ModelTreeBuilder.h"

#include <QSet>
#include <QString>

#include <optional>

namespace sorvane {

// Why the model path gives no model, in the words the settings tab shows: a missing file, one
// that is not a regular file or cannot be read, or one that is not a model document. Nothing for
// an empty path (no model chosen) and for a model that was built.
std::optional<QString> modelPathProblem(const QString& resolvedPath, const ModelTreeBuild& build);

// The port paths of a model, for checking the rows of the set-up tables against it.
struct ModelPorts {
    QSet<QString> inputs; // the paths of its input ports
    QSet<QString> all;    // the paths of all its ports

    // True when `path` names a port the list `listKey` may hold: an input for "steppers" and
    // "initializations", any port for "outputs", as the run wires them.
    bool holds(const QString& path, const QString& listKey) const;
};
ModelPorts modelPortsOf(const ModelTree& tree);

} // namespace sorvane
