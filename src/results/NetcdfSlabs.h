#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvane {

// How the outputs of a run are cut for a NetCDF file: the rows form a hypercube of the steppers'
// and the day's values (the last changes fastest, as the rows do), each row holding `cells`
// values. A slab is a run of consecutive rows that is also a hyperslab of that cube (dimensions
// before the split one fixed, the split one in part, the ones after it whole), of at most about
// `chunkValues` values, and each slab is exactly one chunk of the file, so every chunk is
// compressed and written once, straight from the rows.
class NetcdfSlabs {
public:
    NetcdfSlabs(std::vector<std::size_t> rowShape, std::size_t cells, std::size_t chunkValues);

    // The chunk's extent along each row dimension.
    std::vector<std::size_t> chunkShape() const;
    // The most rows a slab holds.
    std::size_t largestSlabRows() const { return splitLength_ * rowsBelow_; }
    // The rows of the slab that starts at `firstRow` (a slab's first row).
    std::size_t slabRows(uint64_t firstRow) const;
    // The slab's start and count along each row dimension.
    std::vector<std::size_t> start(uint64_t firstRow) const;
    std::vector<std::size_t> count(uint64_t firstRow) const;

private:
    std::size_t indexAlongSplit(uint64_t firstRow) const;

    std::vector<std::size_t> shape_;
    std::size_t split_ = 0;       // the dimension cut into parts
    std::size_t splitLength_ = 1; // the part's length
    std::size_t rowsBelow_ = 1;   // rows of one step along the split dimension
};

} // namespace sorvane
