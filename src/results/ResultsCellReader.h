#pragma once

#include "results/FileBlockReader.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

class ReadOnlyFile;

// Reads the data rows of the results file one after another with the value of every grid cell,
// which the value table holds only summed: each response field is a "{v1, v2, …}" group of
// exactly rows × columns numbers (a plain number when there is one cell), the first coordinate
// varying fastest; they are handed out row-major, the first coordinate the row. Only what one call
// asks for is held; the file is read in blocks, the lines of a block parsed on several threads.
class ResultsCellReader {
public:
    // `leadingFields`: the row number and the independent variables' values before the outputs.
    ResultsCellReader(const ReadOnlyFile& file, uint32_t leadingFields, uint32_t columns,
                      uint32_t gridRows, uint32_t gridColumns);

    // Reads the next `rows` rows: cell (r, c) of output j in the i-th of them goes to
    // out[j][(i × gridRows + r) × gridColumns + c]. False, with a reason naming the row, when the
    // file ends early or a row does not hold a value for every cell of every output.
    bool readRows(uint32_t rows, const std::vector<float*>& out, QString* error);

private:
    bool parseLine(const char* p, const char* end, uint32_t rowInCall,
                   const std::vector<float*>& out) const;
    bool parseRest(const char* p, const char* end, uint32_t rowInCall,
                   const std::vector<float*>& out) const;

    std::optional<FileBlockReader> reader_;
    const char* position_ = nullptr;
    uint32_t leadingFields_;
    uint32_t columns_;
    uint32_t gridRows_;
    uint32_t gridColumns_;
    uint32_t cells_;
    uint64_t rowsDone_ = 0;
};

} // namespace sorvane
