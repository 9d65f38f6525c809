#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane {

class BatchResults;

// What a run produced: each independent variable (name, start, step, stop, stride and number of
// values), the number of data rows, and each dependent variable (name, label, colour, maximum).
// Numbers are written in their shortest form that reads back as the same single-precision value.
QString summaryText(const BatchResults& results);
QByteArray summaryJson(const BatchResults& results);

// "#rrggbb" of a colour whose components lie in 0 … 1.
QString colorText(float red, float green, float blue);

} // namespace sorvane
