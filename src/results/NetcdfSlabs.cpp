/*
 * Picks the dimension at which the cube of rows is cut into chunks, then derives the extent and
 * position of each slab from that split. The constructor fixes the split, and the row shape must
 * have at least one dimension.
 */
#include "results/NetcdfSlabs.h"

#include <algorithm>

namespace sorvane {

NetcdfSlabs::NetcdfSlabs(std::vector<std::size_t> rowShape, std::size_t cells,
                         std::size_t chunkValues)
    : shape_(std::move(rowShape)) {
    std::size_t below = std::max<std::size_t>(cells, 1);
    std::size_t k = shape_.size() - 1;
    // Takes in whole dimensions from the last while they fit. Shape 3, 4, 10 with 5 cells and 150
    // values splits the second dimension into parts of 3, giving chunks of 1, 3, 10.
    while (k > 0 && below * shape_[k] <= chunkValues) {
        below *= shape_[k];
        --k;
    }
    split_ = k;
    rowsBelow_ = below / std::max<std::size_t>(cells, 1);
    splitLength_ =
        std::clamp<std::size_t>(chunkValues / below, 1, std::max<std::size_t>(shape_[k], 1));
}

std::vector<std::size_t> NetcdfSlabs::chunkShape() const {
    std::vector<std::size_t> chunk(shape_.size(), 1);
    chunk[split_] = splitLength_;
    for (std::size_t d = split_ + 1; d < shape_.size(); ++d)
        chunk[d] = shape_[d];
    return chunk;
}

std::size_t NetcdfSlabs::indexAlongSplit(uint64_t firstRow) const {
    return static_cast<std::size_t>((firstRow / rowsBelow_) % shape_[split_]);
}

std::size_t NetcdfSlabs::slabRows(uint64_t firstRow) const {
    const std::size_t index = indexAlongSplit(firstRow);
    // The last part may be shorter: in that example slabs hold 30 rows, then 10.
    return std::min(splitLength_, shape_[split_] - index) * rowsBelow_;
}

std::vector<std::size_t> NetcdfSlabs::start(uint64_t firstRow) const {
    std::vector<std::size_t> start(shape_.size(), 0);
    uint64_t rest = firstRow;
    // Peels off one index per dimension, fastest first: row 30 of shape 3, 4, 10 starts at 0, 3,
    // 0.
    for (std::size_t d = shape_.size(); d-- > 0;) {
        start[d] = static_cast<std::size_t>(rest % shape_[d]);
        rest /= shape_[d];
    }
    return start;
}

std::vector<std::size_t> NetcdfSlabs::count(uint64_t firstRow) const {
    std::vector<std::size_t> count = chunkShape();
    count[split_] = slabRows(firstRow) / rowsBelow_;
    return count;
}

} // namespace sorvane
