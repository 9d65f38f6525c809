#include "engine/DegreeDays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvane::DegreeDays {

double singleSine(double tmin, double tmax, double lower, double upper) {
    using std::numbers::pi;
    if (tmax <= lower)
        return 0.0;
    if (tmin >= upper)
        return upper - lower;
    const double mean = (tmax + tmin) / 2;
    const double amplitude = (tmax - tmin) / 2;
    if (amplitude <= 0) // a day of one temperature, strictly between the thresholds
        return mean - lower;
    // The phases at which the sine crosses the thresholds, -π/2 at tmin and π/2 at tmax.
    const double below = tmin >= lower ? -pi / 2 : std::asin((lower - mean) / amplitude);
    const double above = tmax <= upper ? pi / 2 : std::asin((upper - mean) / amplitude);
    // ∫ (mean + amplitude·sin θ - lower) dθ from `below` to `above`, plus the cut-off part.
    const double between =
        (mean - lower) * (above - below) + amplitude * (std::cos(below) - std::cos(above));
    const double cutOff = tmax > upper ? (upper - lower) * (pi / 2 - above) : 0.0;
    return std::max(0.0, (between + cutOff) / pi);
}

} // namespace sorvane::DegreeDays
