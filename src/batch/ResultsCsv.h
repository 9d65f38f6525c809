#pragma once

#include <QString>

namespace sorvane {

class BatchResults;
class SafeFile;

// The results as comma-separated values: a header of the independent variables' names and the
// dependent variables' names, then one line per data row with each independent variable's value
// in that row and each dependent variable's value. Numbers are written in their shortest form
// that reads back as exactly the same single-precision value. False, with a reason, on a write
// error.
bool writeResultsCsv(const BatchResults& results, SafeFile& file, QString* error = nullptr);

} // namespace sorvane
