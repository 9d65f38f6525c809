#pragma once

#include "results/CurrentIndexSet.h"
#include "results/SurfaceRange.h" // plain value types shared with the plot view

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// Grid counters of a plot: the number of surfaces and the grid points (edges) and intervals
// (quads) along the horizontal and the depth axis.
struct PlotGrid {
    int32_t nSurfaces = 0;
    int32_t xEdges = 0;
    int32_t xQuads = 0;
    int32_t zEdges = 0;
    int32_t zQuads = 0;
};

// One dependent variable as the geometry sees it: whether it is plotted and its value factor.
struct PlotColumn {
    bool included = false;
    float scale = 1.0f;
};

// The simulation data a plot reads: rows of columns.size() floats, row-major, and the maximum of
// each column. Rows beyond the data (data.size() / columns.size()) are never read.
struct PlotSource {
    std::span<const float> data;
    uint32_t nRowsOfData = 0;
    std::span<const float> yMax;
    std::span<const PlotColumn> columns;
};

enum class VertexBuildResult {
    Built,
    Inconsistent, // the grid counters disagree with the columns or the index set; logged
    RowOutOfData, // a row of the slice lies beyond the data; logged
    TooLarge,     // more floats than a 32-bit count or the memory can hold; logged
};

constexpr int floatsPer2DVertex = 3; // x, y, z
constexpr int floatsPer3DVertex = 6; // normal, then position (the GL_N3F_V3F layout)

// The largest yMax entry over the included columns, from -2^31; entries that are not larger
// (not-a-number ones included) leave it unchanged.
float plotMaximum(const PlotSource& source);

// One line strip per included column: xEdges vertices of (x, y, 0), x = j / (xEdges / 2) - 1
// (from -1 up to 1 - 2 / xEdges: the last point stops one interval short of +1) and
// y = value * scale * 2 / m - 1. Fills `vertices` to exactly nSurfaces * xEdges * 3 floats, reusing
// its storage. A plot maximum m that is not a positive finite number puts every y at -1.
// Where a curve's last grid point lies: 1 - 2 / xEdges.
double curveAxisHigh(int32_t xEdges);

VertexBuildResult make2DVertexData(const PlotGrid& grid, const PlotSource& source,
                                   const IndexSet& indices, std::vector<float>& vertices);

// The normals the vertices of a surface carry: Flat, each its triangle's; Smooth, the normal of
// its grid point as smoothSurfaceNormals (SurfaceSmoothing.h) gives it, float for float (a
// normal summed from values that are not numbers is not a number either way, its sign bit as the
// additions fall), worked out in the same walk over the grid that writes the vertices.
enum class SurfaceNormals { Flat, Smooth };

// One surface of flat-shaded triangles per included column over an xQuads by zQuads grid from -1
// to +1 on both axes, heights value * scale / m; per quad two triangles, each vertex its
// triangle's unit normal followed by its position (or the smoothed normal, `normals` Smooth).
// Fills `vertices` to exactly nSurfaces * xQuads * zQuads * 36 floats, reusing its storage. A
// plot maximum that is not a positive finite number puts every height at 0.
VertexBuildResult make3DVertexData(const PlotGrid& grid, const PlotSource& source,
                                   const IndexSet& indices, std::vector<float>& vertices,
                                   SurfaceNormals normals = SurfaceNormals::Flat);

// Vertex data of a whole plot and one range per surface.
struct PlotGeometry {
    std::vector<float> vertices;
    std::vector<SurfaceRange> ranges;
    void clear() {
        vertices.clear();
        ranges.clear();
    }
};

// Builds the vertex data for 2 or 3 dimensions and cuts it into nSurfaces equal ranges; `normals`
// is for surfaces. On any result other than Built, `geometry` is left empty.
VertexBuildResult makePlotForDimensions(uint32_t dimensions, const PlotGrid& grid,
                                        const PlotSource& source, const IndexSet& indices,
                                        PlotGeometry& geometry,
                                        SurfaceNormals normals = SurfaceNormals::Flat);

} // namespace sorvane
