#pragma once

#include <QString>
#include <QStringList>

namespace sorvane {

// run DOC [--json]: runs the engine on the document as the window's Run does, then prints a
// summary of the results.
int runCommand(const QStringList& arguments);

} // namespace sorvane
