#pragma once

#include <QByteArrayView>

#include <functional>

namespace sorvane {

class ModelTree;

// The model outline as text, written out as it is walked: models nest tens of thousands of
// levels deep, and a text held whole (each line indented by its level, each port with its
// path) grows with the square of the depth. `sink` takes each piece in order and returns false
// to end the walk (a write that failed); the functions return false then.
using OutlineSink = std::function<bool(QByteArrayView)>;

// One node a line, as the outline shows the tree: two blanks of indent per level, the node's
// name, its class in brackets (none for the "inputs" and "outputs" groups) and, for a port in a
// group, its port path.
bool writeOutlineText(const ModelTree& tree, const OutlineSink& sink);

// The same nodes as JSON, {"nodes":[{"name","class","portPath","children"}, …]}: nested objects,
// one node a line, without indentation (which would again grow with the square of the depth).
bool writeOutlineJson(const ModelTree& tree, const OutlineSink& sink);

} // namespace sorvane
