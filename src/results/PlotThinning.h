#pragma once

#include "results/CurrentIndexSet.h"
#include "results/IndependentVariable.h"
#include "results/PlotGeometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// The size in pixels of what a plot is drawn into. A slice with more points than that can show is
// thinned before its vertex data are built, so that the vertex data, the memory and the time to
// draw them follow the picture, not the results. Zero: every point (full detail).
struct PlotResolution {
    uint32_t width = 0;
    uint32_t height = 0;

    bool fullDetail() const { return width == 0 || height == 0; }
    // Curves: one bin per pixel column, each keeping its lowest and highest point, so a curve is
    // thinned only when it has more than two points a pixel.
    uint32_t curveBins() const { return width; }
    // Surfaces: grid points along either axis, one for every two pixels of the larger side (a
    // surface turns, so either axis can lie along it).
    uint32_t surfaceEdges() const;
};

// Where the rows of a slice are, without making its index set when the strides allow: row(i, k)
// = base + i × xStride + k × zStride for the i-th value of the horizontal axis variable and the
// k-th of the depth one. Variables whose strides do not make such a grid fall back to the index
// set itself.
class SliceRows {
public:
    static SliceRows of(std::span<const IndependentVariable> variables, const PlotGrid& grid,
                        bool swapAxes = false);

    // The row at horizontal position i and depth position k (0 for curves); only for positions
    // below `positions()`.
    uint32_t at(uint64_t i, uint64_t k) const {
        if (arithmetic_)
            return static_cast<uint32_t>(base_ + i * xStride_ + k * zStride_);
        return indices_[i * zEdges_ + k];
    }
    // How many positions the slice holds.
    uint64_t positions() const { return arithmetic_ ? uint64_t(-1) : indices_.size(); }
    bool isArithmetic() const { return arithmetic_; }

private:
    bool arithmetic_ = false;
    uint64_t base_ = 0;
    uint64_t xStride_ = 0;
    uint64_t zStride_ = 0;
    uint64_t zEdges_ = 1;
    IndexSet indices_;
};

// A smaller slice that stands for a larger one: its own grid and index set over a source, read by
// the same builders as a full slice. A thinned surface reads the kept rows of the results
// themselves; a thinned curve reads values of its own (each bin's extremes, which lie in
// different rows for different columns), with the results' maxima, so heights keep their scale.
struct ThinnedSlice {
    PlotGrid grid;
    IndexSet indices;          // one row per grid point, in plot order
    std::vector<float> values; // a curve's points × the source's columns, row-major
    PlotSource source;
};

// True when the slice has more points along an axis than `resolution` can show.
bool needsThinning(uint32_t dimensions, const PlotGrid& grid, const PlotResolution& resolution);

// Thins the slice for `resolution`: a curve keeps the lowest and the highest value of each bin of
// consecutive points, in the order they occur, so that peaks and troughs survive; a surface keeps
// evenly spaced grid lines along each axis that has too many, its first and last included.
// A curve reads every one of its rows; a surface reads none (the builder reads the kept ones).
// Inconsistent counters or rows beyond the data give the builders' results, logged; `thinned` is
// then left empty. The index storage `thinned` holds is reused.
VertexBuildResult thinSlice(uint32_t dimensions, const PlotGrid& grid, const PlotSource& source,
                            const SliceRows& rows, const PlotResolution& resolution,
                            ThinnedSlice& thinned);

} // namespace sorvane
