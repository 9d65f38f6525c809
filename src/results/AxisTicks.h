#pragma once

#include <QString>
#include <vector>

namespace sorvane {

// Round tick values for an axis over [low, high]: multiples of 1, 2 or 5 × 10^n, aiming at 4 to 8
// ticks, each with its text in no more digits than the spacing needs. Numbers of a million and
// more carry thousands separators ("12,500,000"); beyond a trillion, or with a spacing below
// 0.00001, the texts take an exponent ("2.5e-06").
struct AxisTicks {
    double spacing = 0.0;
    int decimals = 0; // digits after the point that every tick text carries
    std::vector<double> values;
    std::vector<QString> texts;
};

AxisTicks niceTicks(double low, double high);

// A tick value with exactly `decimals` digits after the point (no "-0").
QString tickText(double value, int decimals);

// A value read off an axis from `low` to `high` (the pointer's readout), rounded to what the
// plot's single-precision coordinates can tell apart on that axis and written without trailing
// zeros: "14.5", not "14.500002".
QString readoutText(double value, double low, double high);

} // namespace sorvane
