/*
 * Maps port paths to the tree's port nodes, filled once by the constructor and then read by
 * `idOf`. Different nodes may share a path: they are all kept, and the clash is raised only when a
 * lookup asks for that path. The nodes are held by bare pointer, so they must outlive the
 * directory.
 */
#include "engine/PortDirectory.h"

#include "document/ModelPaths.h"
#include "engine/EngineError.h"

namespace sorvane {

PortDirectory::PortDirectory(const ObjectDictionaries& objects, const ModelTree& tree) {
    for (const ObjectDictionary& object : objects) {
        const ModelNode* node = tree.nodeWithId(object.value(QStringLiteral("id")).toString());
        if (!node || !node->isPort())
            continue;
        const QString path = portPathForNode(*node);
        // Two objects with the same id lead to the same node; inserting it twice would make `idOf`
        // report two ports there.
        if (!path.isEmpty() && !byPath_.contains(path, node))
            byPath_.insert(path, node);
    }
}

QString PortDirectory::idOf(const QString& path, const QString& className,
                            const QString& use) const {
    const QList<const ModelNode*> found = byPath_.values(path);
    if (found.isEmpty())
        throw EngineError(
            QStringLiteral("%1 names %2, which is not a port of the model").arg(use, path));
    if (found.size() > 1)
        throw EngineError(QStringLiteral("%1 names %2, which is the path of %3 ports of the model")
                              .arg(use, path)
                              .arg(found.size()));
    const ModelNode* port = found.front();
    if (!className.isEmpty() && port->className() != className)
        throw EngineError(QStringLiteral("%1 names %2, which is a port of class %3, not %4")
                              .arg(use, path, port->className(), className));
    return port->id();
}

} // namespace sorvane
