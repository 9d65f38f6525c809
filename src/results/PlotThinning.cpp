/*
 * Reduces a slice with more points than the picture can show to a smaller one that the vertex
 * builders take like any other. SliceRows maps grid positions to data rows, by arithmetic where
 * the slice is regular and through a full index set otherwise. For curves, Thinner copies the
 * extremes of each bin into new values; for surfaces it only picks rows of the original data. The
 * resulting source is a set of views, partly or wholly into the caller's data, so it must not be
 * read after that data is gone.
 */
#include "results/PlotThinning.h"

#include "common/Log.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

namespace sorvane {

uint32_t PlotResolution::surfaceEdges() const {
    // A 1000 by 600 picture gives 500 edges; 2 is the fewest that still make a quad.
    return std::max<uint32_t>(2, std::max(width, height) / 2);
}

SliceRows SliceRows::of(std::span<const IndependentVariable> variables, const PlotGrid& grid,
                        bool swapAxes) {
    SliceRows rows;
    const SliceAxes chosen = sliceAxes(variables, swapAxes);
    uint64_t base = 0;
    for (const IndependentVariable& v : variables) {
        if (!isAxisFunction(v.function())) {
            // Held variables contribute a fixed part of the row number, stride times held index;
            // the axes add theirs for each position.
            base += uint64_t(v.stride()) *
                    heldIndex(v.start(), v.step(), v.constant(), v.stridesPerCycle());
        }
    }
    const auto at = [&](std::ptrdiff_t p) { return p >= 0 ? &variables[size_t(p)] : nullptr; };
    const IndependentVariable* horizontal = chosen.tooMany ? nullptr : at(chosen.horizontal);
    const IndependentVariable* depth = at(chosen.depth);
    const uint64_t xCount = horizontal ? horizontal->stridesPerCycle() : 0;
    // Without a depth axis there is one depth position of stride 0, so curves pass through the
    // same tests as surfaces.
    const uint64_t zCount = depth ? depth->stridesPerCycle() : 1;
    const uint64_t xStride = horizontal ? horizontal->stride() : 0;
    const uint64_t zStride = depth ? depth->stride() : 0;
    // The rows are this grid, without repeats, exactly when one axis runs within one step of the
    // other and no row leaves 32 bits.
    const bool grows = (xCount < 2 || xStride > 0) && (zCount < 2 || zStride > 0);
    // With zStride 1 and 24 depth values, an xStride of 24 passes (23 < 24). With an xStride of
    // 20, positions (0, 20) and (1, 0) would both name the same row.
    const bool nested =
        zCount < 2 || xCount < 2 ||
        (chosen.transposed() ? xStride * (xCount - 1) < zStride : zStride * (zCount - 1) < xStride);
    const uint64_t last = base + (xCount > 0 ? (xCount - 1) * xStride : 0) +
                          (zCount > 0 ? (zCount - 1) * zStride : 0);
    if (horizontal && grows && nested && last <= UINT32_MAX && xCount == uint64_t(grid.xEdges)) {
        rows.arithmetic_ = true;
        rows.base_ = base;
        rows.xStride_ = xStride;
        rows.zStride_ = zStride;
        return rows;
    }
    // Slices that fail a test above get their rows listed one by one, which costs memory for the
    // full slice.
    rows.indices_ = makeSliceIndexSet(variables, swapAxes);
    rows.zEdges_ = depth ? uint64_t(std::max(grid.zEdges, 1)) : 1;
    return rows;
}

bool needsThinning(uint32_t dimensions, const PlotGrid& grid, const PlotResolution& resolution) {
    if (resolution.fullDetail())
        return false;
    // Each bin yields two points, so thinning only pays beyond twice the bins: with 500 bins, 1000
    // points are drawn whole and 1001 are thinned.
    if (dimensions == 2)
        return uint64_t(std::max(grid.xEdges, 0)) > 2 * uint64_t(resolution.curveBins());
    if (dimensions == 3)
        return uint32_t(std::max(grid.xEdges, 0)) > resolution.surfaceEdges() ||
               uint32_t(std::max(grid.zEdges, 0)) > resolution.surfaceEdges();
    return false;
}

namespace {

uint64_t rowsAvailable(const PlotSource& source) {
    if (source.columns.empty())
        return 0;
    // The division drops an incomplete last row, and the smaller of the stated and the held row
    // count wins.
    return std::min<uint64_t>(source.nRowsOfData, source.data.size() / source.columns.size());
}

// `count` positions spread evenly over 0 ... edges - 1, the first and the last included.
std::vector<uint64_t> evenPositions(uint64_t edges, uint64_t count) {
    std::vector<uint64_t> positions(count);
    if (count == edges) {
        std::iota(positions.begin(), positions.end(), uint64_t{0});
        return positions;
    }
    // Adding half the divisor rounds to the nearest position: 11 edges and a count of 4 give 0, 3,
    // 7, 10. Positions do not repeat as long as count is no larger than edges, which the caller
    // ensures with min.
    for (uint64_t s = 0; s < count; ++s)
        positions[s] = count > 1 ? (s * (edges - 1) + (count - 1) / 2) / (count - 1) : 0;
    return positions;
}

// Does the work of one thinSlice call. It keeps references to the source, the rows and the result,
// so it must not outlive them.
class Thinner {
public:
    Thinner(const PlotSource& source, const SliceRows& rows, ThinnedSlice& thinned)
        : source_(source), rows_(rows), thinned_(thinned), width_(source.columns.size()),
          available_(rowsAvailable(source)) {}

    VertexBuildResult curves(const PlotGrid& grid, uint32_t bins) {
        const uint64_t edges = uint64_t(std::max(grid.xEdges, 0));
        if (!positionsHeld(edges))
            return VertexBuildResult::Inconsistent;
        thinned_.grid = grid;
        thinned_.grid.xEdges = static_cast<int32_t>(2 * bins);
        thinned_.grid.xQuads = thinned_.grid.xEdges - 1;
        if (!allocate(2 * uint64_t(bins), true))
            return VertexBuildResult::TooLarge;
        // The thinned rows are written in drawing order already, so the index set simply counts
        // up.
        std::iota(thinned_.indices.begin(), thinned_.indices.end(), 0u);
        // The view is taken after allocate, whose assign may move the storage; resizing values
        // later would leave it dangling.
        thinned_.source.data = thinned_.values;
        thinned_.source.nRowsOfData = static_cast<uint32_t>(thinned_.indices.size());
        // The maxima stay those of the full data, so thinning does not change the vertical scale.
        thinned_.source.yMax = source_.yMax;
        thinned_.source.columns = source_.columns;
        for (uint64_t b = 0; b < bins; ++b) {
            // Neighbouring bins share a bound, so no point is skipped or counted twice: 10 edges
            // in 4 bins start at 0, 2, 5 and 7 and end at 10.
            const uint64_t first = b * edges / bins;
            const uint64_t end = (b + 1) * edges / bins;
            float* low = &thinned_.values[2 * b * width_];
            float* high = low + width_;
            if (!extremes(first, end, low, high))
                return VertexBuildResult::RowOutOfData;
        }
        return VertexBuildResult::Built;
    }

    VertexBuildResult surfaces(const PlotGrid& grid, uint32_t edgesWanted) {
        const uint64_t xEdges = uint64_t(std::max(grid.xEdges, 0));
        const uint64_t zEdges = uint64_t(std::max(grid.zEdges, 0));
        if (!positionsHeld(xEdges * zEdges))
            return VertexBuildResult::Inconsistent;
        // An axis already within the limit keeps all its positions, even when the other one is
        // thinned.
        const auto xs = evenPositions(xEdges, std::min<uint64_t>(xEdges, edgesWanted));
        const auto zs = evenPositions(zEdges, std::min<uint64_t>(zEdges, edgesWanted));
        thinned_.grid = grid;
        thinned_.grid.xEdges = static_cast<int32_t>(xs.size());
        thinned_.grid.xQuads = thinned_.grid.xEdges - 1;
        thinned_.grid.zEdges = static_cast<int32_t>(zs.size());
        thinned_.grid.zQuads = thinned_.grid.zEdges - 1;
        if (!allocate(uint64_t(xs.size()) * zs.size(), false))
            return VertexBuildResult::TooLarge;
        // The kept rows in grid order, as the slice's own rows are; the last is the largest, and
        // the builder checks it against the data.
        uint32_t* out = thinned_.indices.data();
        for (const uint64_t i : xs) {
            for (const uint64_t k : zs)
                *out++ = rows_.at(i, k);
        }
        // No values are copied here: the indices above are row numbers in the original data.
        thinned_.source = source_;
        return VertexBuildResult::Built;
    }

private:
    bool positionsHeld(uint64_t needed) const {
        // Checked before rows_ is read, because the grid counters and the rows reach this class
        // separately.
        if (needed <= rows_.positions())
            return true;
        logLine(QStringLiteral("*** Assertion failure in thinSlice: Index beyond end of array."));
        return false;
    }

    bool allocate(uint64_t points, bool withValues) {
        try {
            if (withValues)
                thinned_.values.assign(static_cast<size_t>(points * width_), 0.0f);
            // Resizing may leave old indices in place, so both callers overwrite every one.
            thinned_.indices.resize(static_cast<size_t>(points));
        } catch (const std::bad_alloc&) {
            logLine(QStringLiteral("Plot too large: no memory for %1 thinned points.").arg(points));
            return false;
        }
        return true;
    }

    bool withinData(uint32_t row) const {
        if (row < available_)
            return true;
        logLine(QStringLiteral("Plot not drawn: row %1 lies beyond the %2 rows of data in memory.")
                    .arg(row)
                    .arg(available_));
        return false;
    }

    // The lowest and the highest value of each included column over positions first ... end - 1,
    // written into `low` and `high` in the order they occur (a bin of one point gives it twice).
    // A value that is not a number is kept only when the bin holds nothing else.
    bool extremes(uint64_t first, uint64_t end, float* low, float* high) {
        for (size_t c = 0; c < width_; ++c) {
            if (!source_.columns[c].included)
                continue;
            // Starting both at the same position keeps a bin of equal values from being swapped
            // below.
            lowAt_[c] = highAt_[c] = first;
        }
        std::fill(low, low + width_, 0.0f);
        std::fill(high, high + width_, 0.0f);
        for (uint64_t j = first; j < end; ++j) {
            const uint32_t row = rows_.at(j, 0);
            if (!withinData(row))
                return false;
            const float* in = source_.data.data() + size_t{row} * width_;
            for (size_t c = 0; c < width_; ++c) {
                if (!source_.columns[c].included)
                    continue;
                const float v = in[c];
                if (j == first) {
                    low[c] = high[c] = v;
                    continue;
                }
                // Comparisons with NaN are false, so a NaN first value needs the second test to be
                // replaced: for NaN, 3, 1 the low goes to 3 and then 1, and the high to 3.
                if (v < low[c] || (std::isnan(low[c]) && !std::isnan(v))) {
                    low[c] = v;
                    lowAt_[c] = j;
                }
                if (v > high[c] || (std::isnan(high[c]) && !std::isnan(v))) {
                    high[c] = v;
                    highAt_[c] = j;
                }
            }
        }
        // Values 5 then 2 give low 2 and high 5; the swap writes 5 before 2, so the curve falls as
        // the data do. Each column is ordered by itself, so one thinned row can mix values from
        // different data rows.
        for (size_t c = 0; c < width_; ++c) {
            if (source_.columns[c].included && highAt_[c] < lowAt_[c])
                std::swap(low[c], high[c]);
        }
        return true;
    }

    const PlotSource& source_;
    const SliceRows& rows_;
    ThinnedSlice& thinned_;
    size_t width_;
    uint64_t available_;
    // Sized from width_, which must stay declared before them because members are initialised in
    // declaration order.
    std::vector<uint64_t> lowAt_ = std::vector<uint64_t>(width_);
    std::vector<uint64_t> highAt_ = std::vector<uint64_t>(width_);
};

} // namespace

VertexBuildResult thinSlice(uint32_t dimensions, const PlotGrid& grid, const PlotSource& source,
                            const SliceRows& rows, const PlotResolution& resolution,
                            ThinnedSlice& thinned) {
    // The index storage of an earlier thinning is kept: a rebuild of the same size overwrites
    // every index in place instead of allocating and zeroing the storage again.
    thinned.grid = {};
    thinned.values.clear();
    thinned.source = {};
    Thinner thinner(source, rows, thinned);
    // Stands for any dimension count other than 2 or 3.
    VertexBuildResult result = VertexBuildResult::Inconsistent;
    if (dimensions == 2)
        result = thinner.curves(grid, resolution.curveBins());
    else if (dimensions == 3)
        result = thinner.surfaces(grid, resolution.surfaceEdges());
    // A failure can come halfway through the bins, so the partly filled slice is emptied.
    if (result != VertexBuildResult::Built)
        thinned = {};
    return result;
}

} // namespace sorvane
