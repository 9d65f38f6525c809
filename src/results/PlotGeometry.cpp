/*
 * Builds the vertex buffer of a 2-D or 3-D plot from the data rows in memory.
 * makePlotForDimensions picks the builder, which states its needs in a BuildPlan, has
 * prepareBuffer check them and size the buffer, and then fills it with heights scaled by one
 * maximum shared by the included columns. Surfaces lie one after another in equal lengths, which
 * is what lets the ranges be cut by multiplication. When a build fails, the geometry is left
 * cleared.
 */
#include "results/PlotGeometry.h"

#include "common/Log.h"
#include "results/SimulationData.h"
#include "results/SurfaceBuild.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace sorvane {

namespace {

// Only a positive finite maximum can scale the values; without one every height lands at the
// base instead of dividing by zero.
bool usableMaximum(float m) {
    return std::isfinite(m) && m > 0.0f;
}

void logInternalFailure(const char* method, const char* description) {
    logLine(QStringLiteral("*** Assertion failure in %1: %2")
                .arg(QLatin1String(method), QLatin1String(description)));
}

uint32_t includedCount(const PlotSource& source) {
    return static_cast<uint32_t>(
        std::count_if(source.columns.begin(), source.columns.end(),
                      [](const PlotColumn& column) { return column.included; }));
}

// Rows that lie wholly within the data in memory.
uint64_t rowsAvailable(const PlotSource& source) {
    if (source.columns.empty()) {
        return 0;
    }
    // The division drops a last row that is only partly in memory.
    return std::min<uint64_t>(source.nRowsOfData, source.data.size() / source.columns.size());
}

struct BuildPlan {
    uint64_t floatsPerSurface = 0;
    uint64_t positionsRead = 0; // index set positions 0 ... positionsRead - 1 are read
};

// The checks shared by both builders, done before anything is allocated or read: the counters
// agree with the included columns, the index set holds every position read, and every row read
// lies within the data.
VertexBuildResult checkPlan(const char* method, const PlotGrid& grid, const PlotSource& source,
                            const IndexSet& indices, const BuildPlan& plan) {
    // A negative surface count is taken as 0, and the products are formed in 64 bits so that the
    // size check sees them unwrapped.
    const uint64_t surfaces = static_cast<uint64_t>(std::max(grid.nSurfaces, 0));
    const uint64_t expected = surfaces * plan.floatsPerSurface;
    const uint64_t written = includedCount(source) * plan.floatsPerSurface;
    if (expected > std::numeric_limits<uint32_t>::max()) {
        logLine(QStringLiteral("Plot too large: %1 floats of vertex data.").arg(expected));
        return VertexBuildResult::TooLarge;
    }
    // The buffer is sized by nSurfaces but filled by included columns; a mismatch would write past
    // its end or leave part of it unset.
    if (written != expected) {
        logInternalFailure(method, "Inconsistent float count");
        return VertexBuildResult::Inconsistent;
    }
    // Nothing will be written or read, so there is no last position to look up; positionsRead - 1
    // would wrap around at 0.
    if (written == 0 || plan.positionsRead == 0) {
        return VertexBuildResult::Built;
    }
    if (plan.positionsRead > indices.size()) {
        logInternalFailure(method, "Index beyond end of array.");
        return VertexBuildResult::Inconsistent;
    }
    // The last position read is the slice's far corner (every axis at its last value), which
    // holds the largest row read.
    const uint32_t largestRow = indices[plan.positionsRead - 1];
    const uint64_t available = rowsAvailable(source);
    if (largestRow >= available) {
        logLine(QStringLiteral("Plot not drawn: row %1 lies beyond the %2 rows of data in memory.")
                    .arg(largestRow)
                    .arg(available));
        return VertexBuildResult::RowOutOfData;
    }
    return VertexBuildResult::Built;
}

// Checks the plan, then sizes the caller's buffer exactly for it; storage already large enough
// is reused without zeroing. On any result other than Built the buffer is left empty.
VertexBuildResult prepareBuffer(const char* method, const PlotGrid& grid, const PlotSource& source,
                                const IndexSet& indices, const BuildPlan& plan,
                                std::vector<float>& vertices) {
    const VertexBuildResult checked = checkPlan(method, grid, source, indices, plan);
    if (checked != VertexBuildResult::Built) {
        vertices.clear();
        return checked;
    }
    const uint64_t count =
        static_cast<uint64_t>(std::max(grid.nSurfaces, 0)) * plan.floatsPerSurface;
    // The count has passed the 32-bit check, yet the memory for it may still not be there; that is
    // reported as TooLarge instead of letting the exception out.
    try {
        vertices.resize(static_cast<size_t>(count));
        return VertexBuildResult::Built;
    } catch (const std::bad_alloc&) {
        vertices.clear();
        logLine(
            QStringLiteral("Plot too large: no memory for %1 floats of vertex data.").arg(count));
        return VertexBuildResult::TooLarge;
    }
}

} // namespace

// Largest yMax among the included columns, so that curves and surfaces share one scale. Columns
// without a yMax entry are skipped, and so is a NaN, which compares greater than nothing; with no
// candidate left the result is noMaximum.
float plotMaximum(const PlotSource& source) {
    float m = SimulationData::noMaximum;
    for (size_t c = 0; c < source.columns.size(); ++c) {
        if (source.columns[c].included && c < source.yMax.size() && source.yMax[c] > m) {
            m = source.yMax[c];
        }
    }
    return m;
}

// The coordinate of the last grid point, (xEdges - 1) / (xEdges / 2) - 1 in shorter form: 0.5 for
// 4 edges. It has to change together with the positions in make2DVertexData.
double curveAxisHigh(int32_t xEdges) {
    return xEdges > 0 ? 1.0 - 2.0 / xEdges : 1.0;
}

VertexBuildResult make2DVertexData(const PlotGrid& grid, const PlotSource& source,
                                   const IndexSet& indices, std::vector<float>& vertices) {
    const uint32_t edges = static_cast<uint32_t>(std::max(grid.xEdges, 0));
    // Each edge gives one vertex and reads one index position, so the edge count serves for both
    // figures.
    const BuildPlan plan{uint64_t{edges} * floatsPer2DVertex, edges};
    const VertexBuildResult prepared =
        prepareBuffer("make2DVertexData", grid, source, indices, plan, vertices);
    if (prepared != VertexBuildResult::Built) {
        return prepared;
    }
    const float m = plotMaximum(source);
    const bool scaled = usableMaximum(m);
    const size_t width = source.columns.size();
    // Grid point j lies at j / (xEdges / 2) - 1: the first at -1, the last short of +1 by one
    // interval (xEdges 4: -1, -0.5, 0, 0.5). The axis ticks and the pointer readout use the same
    // positions (curveAxisHigh).
    const auto h = static_cast<float>(grid.xEdges * 0.5);
    float* out = vertices.data();
    for (size_t c = 0; c < width && edges > 0; ++c) {
        if (!source.columns[c].included) {
            continue;
        }
        // Takes 0 to the base at -1 and, for scale 1, the maximum to +1: with a maximum of 50 the
        // factor is 0.04 and a value of 25 lands at 0.
        const float f =
            scaled ? static_cast<float>(double{source.columns[c].scale} * (2.0 / double{m})) : 0.0f;
        for (uint32_t j = 0; j < edges; ++j) {
            // The data holds whole rows of `width` columns, left-out ones included, so the stride
            // is the full column count. Widening the index first keeps the product from wrapping
            // at 32 bits.
            const float value = source.data[size_t{indices[j]} * width + c];
            out[0] = static_cast<float>(j) / h - 1.0f;
            out[1] = scaled ? value * f - 1.0f : -1.0f;
            out[2] = 0.0f;
            out += floatsPer2DVertex;
        }
    }
    return VertexBuildResult::Built;
}

VertexBuildResult make3DVertexData(const PlotGrid& grid, const PlotSource& source,
                                   const IndexSet& indices, std::vector<float>& vertices,
                                   SurfaceNormals normals) {
    const uint32_t xQuads = static_cast<uint32_t>(std::max(grid.xQuads, 0));
    const uint32_t zQuads = static_cast<uint32_t>(std::max(grid.zQuads, 0));
    const uint64_t zEdges = static_cast<uint64_t>(std::max(grid.zEdges, 0));
    // Each quad takes six vertices of its own, with none shared between neighbours.
    BuildPlan plan{uint64_t{xQuads} * zQuads * 6 * floatsPer3DVertex, 0};
    if (xQuads > 0 && zQuads > 0) {
        // One more than the far corner's position, each step in x being zEdges positions apart.
        // With 2 by 3 quads and 4 z edges that is 2 × 4 + 3 + 1 = 12.
        plan.positionsRead = uint64_t{xQuads} * zEdges + zQuads + 1;
    }
    const VertexBuildResult prepared =
        prepareBuffer("make3DVertexData", grid, source, indices, plan, vertices);
    if (prepared != VertexBuildResult::Built) {
        return prepared;
    }
    // A grid without quads counts as built, with an empty buffer.
    if (plan.floatsPerSurface == 0) {
        return VertexBuildResult::Built;
    }

    const float m = plotMaximum(source);
    const bool scaled = usableMaximum(m);
    // Building the surfaces can run out of memory after the buffer has been sized, so the handler
    // clears what may be half filled.
    try {
        std::vector<SurfaceColumn> surfaces;
        for (size_t c = 0; c < source.columns.size(); ++c) {
            if (!source.columns[c].included) {
                continue;
            }
            const double scale = source.columns[c].scale;
            // The factor is scale / maximum, half of the 2-D one, and 0 without a usable maximum.
            // The column index goes along because left-out columns make positions in `surfaces`
            // differ from those in the data.
            surfaces.push_back(
                {c, scaled ? static_cast<float>(scale * (1.0 / double{m})) : 0.0f, scaled});
        }
        buildSurfaces(grid, source, indices, surfaces, normals, vertices.data());
    } catch (const std::bad_alloc&) {
        vertices.clear();
        logLine(QStringLiteral("Plot too large: no memory to build the surfaces."));
        return VertexBuildResult::TooLarge;
    }
    return VertexBuildResult::Built;
}

// Any number of dimensions but 2 or 3 is logged and comes back as Inconsistent.
VertexBuildResult makePlotForDimensions(uint32_t dimensions, const PlotGrid& grid,
                                        const PlotSource& source, const IndexSet& indices,
                                        PlotGeometry& geometry, SurfaceNormals normals) {
    VertexBuildResult result = VertexBuildResult::Inconsistent;
    uint64_t perSurface = 0;
    if (dimensions == 2) {
        result = make2DVertexData(grid, source, indices, geometry.vertices);
        // Counted in vertices, while the builders' plans count floats.
        perSurface = static_cast<uint64_t>(std::max(grid.xEdges, 0));
    } else if (dimensions == 3) {
        result = make3DVertexData(grid, source, indices, geometry.vertices, normals);
        perSurface = static_cast<uint64_t>(std::max(grid.xQuads, 0)) *
                     static_cast<uint64_t>(std::max(grid.zQuads, 0)) * 6;
    } else {
        logLine(QStringLiteral("Plot not drawn: %1 dimensions.").arg(dimensions));
    }
    geometry.ranges.clear();
    if (result != VertexBuildResult::Built) {
        // Drops the whole geometry, so that nothing from an earlier plot remains beside a failed
        // one.
        geometry.clear();
        return result;
    }
    // Each range is a first vertex and a vertex count: two curves of 4 edges give 0, 4 and 4, 4.
    // The casts lose nothing, as checkPlan has held the larger float count to 32 bits.
    for (int32_t s = 0; s < grid.nSurfaces; ++s) {
        geometry.ranges.push_back(
            {static_cast<uint32_t>(s * perSurface), static_cast<uint32_t>(perSurface)});
    }
    return result;
}

} // namespace sorvane
