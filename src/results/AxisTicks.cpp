#include "results/AxisTicks.h"

#include <QLocale>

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

constexpr double kGroupedFrom = 1e6;
constexpr double kExponentFrom = 1e12;
constexpr double kExponentBelowSpacing = 1e-5;

QString groupedText(double value, int decimals) {
    QLocale locale(QLocale::English);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = locale.toString(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        text.remove(0, 1);
    return text;
}

// The tick texts for values with the given spacing: grouped, plain or with an exponent.
void writeTexts(AxisTicks& ticks) {
    double largest = 0.0;
    for (double v : ticks.values)
        largest = std::max(largest, std::abs(v));
    const bool exponent =
        largest >= kExponentFrom || (ticks.spacing > 0.0 && ticks.spacing < kExponentBelowSpacing);
    ticks.texts.clear();
    for (double v : ticks.values) {
        if (exponent) {
            // As many digits after the mantissa's point as the spacing needs beside the largest.
            const double top = largest > 0 ? std::floor(std::log10(largest)) : 0.0;
            const double step = std::floor(std::log10(ticks.spacing) + 1e-9);
            const int digits = std::clamp(static_cast<int>(top - step), 0, 15);
            ticks.texts.push_back(v == 0.0 ? QStringLiteral("0") : QString::number(v, 'e', digits));
        } else if (largest >= kGroupedFrom) {
            ticks.texts.push_back(groupedText(v, ticks.decimals));
        } else {
            ticks.texts.push_back(tickText(v, ticks.decimals));
        }
    }
}

} // namespace

QString readoutText(double value, double low, double high) {
    if (!std::isfinite(value))
        return QString::number(value);
    const double extent = std::max({std::abs(low), std::abs(high), std::abs(high - low)});
    if (!(extent > 0.0) || !std::isfinite(extent))
        return QString::number(value, 'g', 7);
    // Single precision tells about one part in a million of the axis apart.
    const double quantum = std::pow(10.0, std::floor(std::log10(extent)) - 5.0);
    const double rounded = std::round(value / quantum) * quantum;
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(quantum) + 1e-9)));
    if (decimals > 12 || std::abs(rounded) >= kExponentFrom)
        return QString::number(rounded, 'g', 7);
    QString text = QString::number(rounded, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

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
        writeTexts(ticks);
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
    // A whole count of steps from the first tick, so that no sum of steps drifts.
    const auto count = static_cast<long long>(last - first);
    for (long long k = 0; k <= count; ++k)
        ticks.values.push_back((first + double(k)) * spacing);
    writeTexts(ticks);
    return ticks;
}

} // namespace sorvane
