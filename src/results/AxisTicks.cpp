#include "results/AxisTicks.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

constexpr int kFewestTicks = 4;
constexpr int kMostTicks = 8;

// Ticks that a spacing gives inside [low, high], with a tolerance for rounding at both ends.
int tickCount(double low, double high, double spacing) {
    const double slack = spacing * 1e-9;
    const double first = std::ceil((low - slack) / spacing);
    const double last = std::floor((high + slack) / spacing);
    return static_cast<int>(last - first) + 1;
}

int decimalsFor(double spacing) {
    // The spacing is m × 10^n with m in {1, 2, 5}: n below zero needs -n digits.
    const double exponent = std::floor(std::log10(spacing) + 1e-9);
    return std::max(0, static_cast<int>(-exponent));
}

} // namespace

QString tickText(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero from below reads as zero.
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);
    return text;
}

AxisTicks niceTicks(double low, double high) {
    AxisTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high))
        return ticks;
    if (high < low)
        std::swap(low, high);
    if (high - low <= std::max(std::abs(low), std::abs(high)) * 1e-12 || high == low) {
        // A single value: one tick at it, its text as short as the number allows.
        const double magnitude = std::abs(low) > 0 ? std::abs(low) : 1.0;
        const double spacing = std::pow(10.0, std::floor(std::log10(magnitude)) - 1);
        ticks.spacing = spacing;
        ticks.decimals = decimalsFor(spacing);
        ticks.values.push_back(low);
        ticks.texts.push_back(tickText(low, ticks.decimals));
        return ticks;
    }
    // The largest round spacing that still gives at least the fewest ticks; beyond the most,
    // the next larger one.
    const double range = high - low;
    double exponent = std::floor(std::log10(range / kFewestTicks));
    double spacing = 0.0;
    for (int attempt = 0; attempt < 8 && spacing == 0.0; ++attempt, exponent -= 1) {
        const double power = std::pow(10.0, exponent);
        for (double mantissa : {5.0, 2.0, 1.0}) {
            const double candidate = mantissa * power;
            const int count = tickCount(low, high, candidate);
            if (count >= kFewestTicks && count <= kMostTicks) {
                spacing = candidate;
                break;
            }
        }
    }
    if (spacing == 0.0)
        spacing = std::pow(10.0, std::floor(std::log10(range / kFewestTicks)));
    ticks.spacing = spacing;
    ticks.decimals = decimalsFor(spacing);
    const double slack = spacing * 1e-9;
    const double first = std::ceil((low - slack) / spacing);
    const double last = std::floor((high + slack) / spacing);
    for (double k = first; k <= last; k += 1.0) {
        const double value = k * spacing;
        ticks.values.push_back(value);
        ticks.texts.push_back(tickText(value, ticks.decimals));
    }
    return ticks;
}

} // namespace sorvane
