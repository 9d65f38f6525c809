#pragma once

#include <QString>

namespace sorvane {

// One line per event on standard error, through Qt's logging so tests can capture it.
void logLine(const QString& line);

} // namespace sorvane
