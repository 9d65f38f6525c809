#pragma once

#include <QString>

namespace sorvane {

class RunResults;

// Writes the results on show as NetCDF-4 (see writeResultsNetcdf), with what only their run
// knows: the grid and the start day it was run with, its results file for every cell's value and
// the manifest beside it (run.json) as attributes. The file's "history" is `command` after the time
// of the export; its title the document's file name. False, with a reason, when there are no
// results or the file could not be written.
bool exportRunNetcdf(const RunResults& results, const QString& path, const QString& command,
                     QString* error = nullptr);

} // namespace sorvane
