#pragma once

#include <QString>
#include <vector>

namespace sorvane {

// Round tick values for an axis over [low, high]: multiples of 1, 2 or 5 × 10^n, aiming at 4 to 8
// ticks, each with its text in no more digits than the spacing needs.
struct AxisTicks {
    double spacing = 0.0;
    int decimals = 0; // digits after the point that every tick text carries
    std::vector<double> values;
    std::vector<QString> texts;
};

AxisTicks niceTicks(double low, double high);

// A tick value with exactly `decimals` digits after the point (no "-0").
QString tickText(double value, int decimals);

} // namespace sorvane
