/*
 * Builds the slash-separated texts that name nodes and ports by climbing parent links, and makes a
 * document's model path usable from where that document lies. Port paths leave out the group node:
 * port Q in the "inputs" of A under L has the node path L/A/inputs/Q but the port path /L/A/Q.
 */
#include "document/ModelPaths.h"

#include "document/ModelNode.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace sorvane {

QString pathForNode(const ModelNode& node) {
    QStringList names;
    for (const ModelNode* n = &node; n; n = n->parentNode())
        names.prepend(n->name());
    return names.join(QLatin1Char('/'));
}

QString portPath(const QString& componentPath, const QString& portName) {
    // One multi-argument substitution, so a "%1" inside a name stays as it is.
    return QStringLiteral("/%1/%2").arg(componentPath, portName);
}

QString portPathForNode(const ModelNode& port) {
    const ModelNode* group = port.parentNode();
    if (!group || !group->isGroup() || !group->parentNode())
        return {};
    return portPath(pathForNode(*group->parentNode()), port.name());
}

QString resolveModelPath(const QString& modelPath, const QString& documentPath) {
    if (modelPath.isEmpty() || QDir::isAbsolutePath(modelPath) || documentPath.isEmpty())
        return modelPath;
    // With the document /p/run/s.xml, "../m/a.xml" becomes /p/m/a.xml. This works on the text
    // alone, so the file need not exist.
    return QDir::cleanPath(QFileInfo(documentPath).absoluteDir().filePath(modelPath));
}

} // namespace sorvane
