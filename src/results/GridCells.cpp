/*
 * Parses grid dimensions and a chosen cell from text, and turns them into a group number and a
 * label to append to a name.
 */
#include "results/GridCells.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace sorvane {

int32_t GridCells::groupIndex() const {
    if (!chosen)
        return -1;
    // The first index varies fastest: with firstCount 4, cell (1, 2) is group 1 + 2 * 4 = 9.
    return static_cast<int32_t>(chosen->first + chosen->second * firstCount);
}

QString GridCells::description() const {
    if (!isGrid())
        return {};
    if (chosen)
        return QStringLiteral("cell (%1, %2)").arg(chosen->first).arg(chosen->second);
    return QStringLiteral("sum of %1 cells").arg(count());
}

GridCells GridCells::ofDimensions(const QString& dimensionsText) {
    // The pair text form: "{ 2, 2 }".
    static const QRegularExpression pair(
        QStringLiteral(R"(^\s*\{\s*([0-9.eE+-]+)\s*,\s*([0-9.eE+-]+)\s*\}\s*$)"));
    GridCells cells;
    const QRegularExpressionMatch match = pair.match(dimensionsText);
    if (!match.hasMatch())
        return cells;
    bool firstOk = false, secondOk = false;
    const double first = match.captured(1).toDouble(&firstOk);
    const double second = match.captured(2).toDouble(&secondOk);
    // A count that is not a whole number from 1 up says nothing about cells.
    const auto whole = [](double v) { return v >= 1.0 && v <= 65536.0 && std::floor(v) == v; };
    // Checked before the casts, so they neither truncate nor overflow: "{ 2, 3e0 }" gives 2 and 3,
    // while a 0 or 2.5 in either place leaves both counts at their defaults.
    if (!firstOk || !secondOk || !whole(first) || !whole(second))
        return cells;
    cells.firstCount = static_cast<uint32_t>(first);
    cells.secondCount = static_cast<uint32_t>(second);
    return cells;
}

std::optional<GridCell> parseGridCell(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool firstOk = false, secondOk = false;
    const uint first = parts[0].trimmed().toUInt(&firstOk);
    const uint second = parts[1].trimmed().toUInt(&secondOk);
    // An empty or negative part fails the conversion, so "1, 0" gives a cell but "1," and "-1, 0"
    // give none.
    if (!firstOk || !secondOk)
        return std::nullopt;
    return GridCell{first, second};
}

QString nameWithCells(const QString& name, const GridCells& cells) {
    const QString description = cells.description();
    // Without a grid the description is empty and the name stays bare, with no trailing comma.
    return description.isEmpty() ? name : name + QStringLiteral(", ") + description;
}

} // namespace sorvane
