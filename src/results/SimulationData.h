#pragma once

#include "results/GridCells.h"

#include <QStringList>
#include <cstdint>
#include <vector>

namespace sorvane {

// The numbers of one reading of the results file, with their own shape, so they can never be
// indexed with the rows of another run.
struct SimulationData {
    // nRowsOfData × nColumns values, row-major: column j of row r is at r × nColumns + j.
    std::vector<float> values;
    uint32_t nRowsOfData = 0;
    uint32_t nColumns = 0;
    // Rows actually found in the file; the rows after them hold 0.
    uint32_t rowsRead = 0;
    // Per column, the largest value read, or -2147483648.0 when none is larger.
    std::vector<float> yMax;
    QStringList responseVariableLabels;
    // What each number of a gridded model is: the sum of its cells or one of them.
    GridCells cells;

    static constexpr float noMaximum = -2147483648.0f;

    float value(uint32_t row, uint32_t column) const {
        return values[static_cast<std::size_t>(row) * nColumns + column];
    }
    bool isComplete() const { return rowsRead == nRowsOfData; }
};

} // namespace sorvane
