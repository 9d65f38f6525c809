#pragma once

#include <QStringList>

namespace sorvane {

// export DOC --csv FILE | --netcdf FILE [--run]: the results of the document's last run (or of a
// new run) as comma-separated values, as NetCDF, or both.
int exportCommand(const QStringList& arguments);

} // namespace sorvane
