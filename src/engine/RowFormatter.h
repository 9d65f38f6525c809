#pragma once

#include "engine/CellBlockState.h"
#include "engine/EngineError.h"
#include "engine/RunText.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sorvane {

// Formats the data lines of the results file and the output files. Each value is written as
// the shortest text that reads back as the same float. A grid's values are written cell by
// cell, x fastest: as a group "{v1, v2, ...}" in the results file, separated by tabs in an
// output file. The lines of a grid can also be made from parts of it (`cellParts`, `joinParts`),
// so that each worker formats the cells it holds.
class RowFormatter {
public:
    struct Column {
        QString label; // a header label, or the port path for an output file
        uint32_t slot = 0;
    };
    // Where a value could not be written, for the first such value of a row.
    struct Unwritable {
        uint32_t column = 0; // responses first, then the output files
        uint32_t cell = 0;   // the grid cell
        double value = 0;
    };

    RowFormatter(std::vector<Column> responses, std::vector<Column> outputFiles, uint32_t cells);

    uint32_t columnCount() const { return uint32_t(responses_.size() + outputFiles_.size()); }
    uint32_t outputFileCount() const { return uint32_t(outputFiles_.size()); }

    // Appends row `row` of a state that holds the whole grid to `text`. Raises EngineError for
    // a value too large for a float.
    void appendRow(RunText& text, uint32_t row, std::span<const float> independentValues,
                   const CellBlockState& state) const;

    // The values of every column in the cells `state` holds, one text per column, each the
    // cells joined by the column's separator. Gives the first value that cannot be written
    // instead, and leaves `parts` unfinished then.
    std::optional<Unwritable> cellParts(std::vector<QByteArray>& parts,
                                        const CellBlockState& state) const;
    // Appends row `row` made of the parts of consecutive pieces of the grid, in grid order.
    void joinParts(RunText& text, uint32_t row, std::span<const float> independentValues,
                   const std::vector<std::vector<QByteArray>>& parts) const;

    // The error for a value that cannot be written in row `row`.
    EngineError unwritableError(const Unwritable& where, uint32_t row) const;

private:
    const Column& column(uint32_t index) const;
    std::optional<Unwritable> firstUnwritable(const CellBlockState& state) const;
    void appendLead(QByteArray& line, uint32_t row, std::span<const float> independent) const;

    std::vector<Column> responses_;
    std::vector<Column> outputFiles_;
    uint32_t cells_ = 1;
};

} // namespace sorvane
