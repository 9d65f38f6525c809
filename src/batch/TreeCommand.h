#pragma once

#include <QString>
#include <QStringList>

namespace sorvane {

// tree FILE [--json]: the model tree as the outline shows it, one node a line, indented, each
// port with its port path.
int treeCommand(const QStringList& arguments);

} // namespace sorvane
