#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sorvane {

class OutlineModel;

// tree FILE [--json]: the model tree as the outline shows it, one node a line, indented, each
// port with its port path.
int treeCommand(const QStringList& arguments);

// The outline's rows as text: two blanks of indent per level, the node's name, its class in
// brackets (none for the "inputs" and "outputs" groups) and, for a port, its port path.
QString outlineText(const OutlineModel& outline);
// The same as JSON: {"nodes": [{"name", "class", "portPath", "children"}, …]}.
QByteArray outlineJson(const OutlineModel& outline);

} // namespace sorvane
