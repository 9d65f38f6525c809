#pragma once

#include "run/EngineLaunch.h"

#include <QString>
#include <QStringList>

namespace sorvane {

// run [--json] [--processes N [--hostfile FILE] [--launcher mpirun|srun]] DOC: runs the engine on
// the document as the window's Run does, then prints a summary of the results.
int runCommand(const QStringList& arguments);

} // namespace sorvane
