#pragma once

#include "results/PlotGeometry.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace sorvane {

// A column drawn as a surface: its place in each row of the data and the factor from its values
// to heights; unscaled (no usable plot maximum), every height is 0.
struct SurfaceColumn {
    size_t column = 0;
    float factor = 0;
    bool scaled = false;
};

// Writes the vertex data of make3DVertexData for `surfaces`, one after the other, into
// `vertices`, which holds xQuads × zQuads × 36 floats for each. The grid, the index set and the
// rows it names must already have been checked against the data; xQuads and zQuads are above 0.
// Several threads share the work when the surfaces are large. Only the storage for the work may
// throw (std::bad_alloc), before anything is written.
// How the quad rows of the surfaces are shared out: `chunks` runs of `rowsPerChunk` rows (the last
// may be shorter) among at most `workers` threads through runChunks (ParallelChunks.h).
struct SurfaceChunks {
    uint64_t rowsPerChunk = 1;
    size_t chunks = 0;
    size_t workers = 1;
};
SurfaceChunks surfaceChunks(uint64_t quadRows, uint32_t zQuads);

void buildSurfaces(const PlotGrid& grid, const PlotSource& source, const IndexSet& indices,
                   std::span<const SurfaceColumn> surfaces, SurfaceNormals normals,
                   float* vertices);

} // namespace sorvane
