#pragma once

#include <QString>

namespace sorvane {

class ModelNode;

// The "name" values of the node and all its ancestors, from the topmost down, joined with "/"
// (no leading or trailing slash). For a port this passes through its group node.
QString pathForNode(const ModelNode& node);

// "/<componentPath>/<portName>": the text that names one port everywhere.
QString portPath(const QString& componentPath, const QString& portName);

// The port path of a port node: its component (the parent of its group node) and its name.
// Empty when the node does not hang under a group of a component.
QString portPathForNode(const ModelNode& port);

// A document's "ModelPath" made usable: an absolute path stays as it is; a relative one is taken
// against the folder of the simulation document at `documentPath` (unchanged when the document
// has no path yet). Empty stays empty.
QString resolveModelPath(const QString& modelPath, const QString& documentPath);

} // namespace sorvane
