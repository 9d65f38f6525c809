#pragma once

#include "results/SimulationData.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace sorvane {

class ReadOnlyFile;

// Reads the data lines of the results file into a SimulationData whose shape (rows, columns,
// zeroed values, maxima at their start) is already set. The lines are split at line boundaries
// over several threads; the result is the same as reading them one after another.
class ResultsDataReader {
public:
    ResultsDataReader(const ReadOnlyFile& file, uint32_t leadingFields, unsigned threads,
                      std::size_t blockSize, uint64_t parallelThreshold, int32_t groupIndex = -1);

    // Reads from `dataStart` (the byte after the header's line feed). False on a read error.
    bool read(uint64_t dataStart, SimulationData& data, QString* error);

private:
    struct Chunk;
    void planChunks(uint64_t dataStart, uint32_t columns, std::vector<Chunk>& chunks) const;
    void countRows(Chunk& chunk, uint64_t start) const;
    bool placeRows(uint64_t dataStart, uint32_t rows, std::vector<Chunk>& chunks) const;
    void parseChunk(Chunk& chunk, bool first, uint32_t columns, float* values) const;

    const ReadOnlyFile& file_;
    uint32_t leadingFields_;
    unsigned threads_;
    std::size_t blockSize_;
    uint64_t parallelThreshold_; // below this much data one thread reads it all
    int32_t groupIndex_;         // the place read from each "{…}" group; -1 sums the group
};

} // namespace sorvane
