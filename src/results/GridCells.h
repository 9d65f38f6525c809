#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace sorvane {

// One cell of a model on a grid, by the coordinates the initialisation rows name it with
// ("{ 1, 0 }": first coordinate, then second).
struct GridCell {
    uint32_t first = 0;
    uint32_t second = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The cells of a run's grid and which of them the numbers show: the sum of all of them (how the
// results have always been read) or one chosen cell.
struct GridCells {
    uint32_t firstCount = 1;  // cells along the first coordinate
    uint32_t secondCount = 1; // along the second
    std::optional<GridCell> chosen;

    uint32_t count() const { return firstCount * secondCount; }
    bool isGrid() const { return count() > 1; }
    bool contains(const GridCell& cell) const {
        return cell.first < firstCount && cell.second < secondCount;
    }
    // The cell's place in a "{…}" group of the results file (the first coordinate varies
    // fastest); -1 for the sum.
    int32_t groupIndex() const;
    // What the numbers are, for legends, readouts and file comments: "sum of 4 cells",
    // "cell (1, 0)", or nothing for a model of one cell.
    QString description() const;

    // The grid of a document's "dimensions" text ("{ 2, 2 }"); one cell for anything else.
    static GridCells ofDimensions(const QString& dimensionsText);
};

// "R,C" (blanks allowed around the numbers) as a cell; none for anything else.
std::optional<GridCell> parseGridCell(const QString& text);

// A name with what its numbers are ("yield, sum of 4 cells"); the name alone for one cell.
QString nameWithCells(const QString& name, const GridCells& cells);

} // namespace sorvane
