/*
 * Converts between an axis's values and its plot coordinates, words the legend and compares
 * annotations field by field. Comparisons are exact, so the smallest change in a number makes two
 * annotations differ.
 */
#include "results/PlotAnnotation.h"

#include "common/NumberText.h"

namespace sorvane {

// With values 0 to 10 on coordinates -1 to 1, coordinate 0.5 gives 7.5. An axis without width
// would divide by zero and gives its low value instead.
double AxisScale::valueAt(double coordinate) const {
    if (normHigh == normLow)
        return low;
    return low + (coordinate - normLow) / (normHigh - normLow) * (high - low);
}

// Inverse of valueAt; an axis whose values are all the same puts them in the middle.
double AxisScale::coordinateOf(double value) const {
    if (high == low)
        return 0.5 * (normLow + normHigh);
    return normLow + (value - low) / (high - low) * (normHigh - normLow);
}

QString LegendEntry::text() const {
    if (scale == 1.0f)
        return name;
    return QStringLiteral("%1 × %2").arg(name, floatText(scale));
}

bool operator==(const AxisScale& a, const AxisScale& b) {
    return a.title == b.title && a.lastPart == b.lastPart && a.low == b.low && a.high == b.high &&
           a.normLow == b.normLow && a.normHigh == b.normHigh;
}

bool operator==(const LegendEntry& a, const LegendEntry& b) {
    return a.name == b.name && a.scale == b.scale && a.color == b.color;
}

bool operator==(const PlotAnnotation& a, const PlotAnnotation& b) {
    return a.present == b.present && a.hasDepth == b.hasDepth && a.horizontal == b.horizontal &&
           a.depth == b.depth && a.value == b.value && a.legend == b.legend;
}

QString lastPathPart(const QString& path) {
    QString trimmed = path;
    // Trailing slashes are dropped first, so "/Field/rate/" still gives "rate"; a lone "/" is kept
    // as it is.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 >= trimmed.size())
        return trimmed;
    return trimmed.mid(slash + 1);
}

} // namespace sorvane
