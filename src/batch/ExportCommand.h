#pragma once

#include <QStringList>

namespace sorvane {

// export DOC --csv FILE [--run]: the results of the document's last run (or of a new run) as
// comma-separated values.
int exportCommand(const QStringList& arguments);

} // namespace sorvane
