#include "results/SurfaceSmoothing.h"

#include "common/ParallelChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane {

namespace {

constexpr uint32_t kFloatsPerVertex = 6;
constexpr uint32_t kVerticesPerQuad = 6;
// The grid corner of each of a quad's six vertices: (x step, z step).
constexpr uint32_t kCornerX[kVerticesPerQuad] = {0, 0, 1, 0, 1, 1};
constexpr uint32_t kCornerZ[kVerticesPerQuad] = {0, 1, 1, 0, 1, 0};

// Runs rows(first, end) over `count` rows shared out among the cores, a few chunks a core.
void inParallel(uint64_t count, const std::function<void(uint64_t, uint64_t)>& rows) {
    const uint64_t cores = chunkWorkers(std::numeric_limits<size_t>::max());
    const uint64_t perChunk = std::max<uint64_t>(8, count / (4 * cores));
    const auto chunks = static_cast<size_t>((count + perChunk - 1) / perChunk);
    runChunks(chunks, chunkWorkers(chunks), [&](size_t chunk, size_t) {
        const uint64_t first = chunk * perChunk;
        rows(first, std::min(count, first + perChunk));
    });
}

} // namespace

void smoothSurfaceNormals(std::vector<float>& vertices, std::span<const SurfaceRange> ranges,
                          uint32_t xQuads, uint32_t zQuads) {
    if (xQuads == 0 || zQuads == 0)
        return;
    const uint64_t quads = uint64_t{xQuads} * zQuads;
    const uint64_t pointsZ = uint64_t{zQuads} + 1;
    std::vector<float> sums(static_cast<std::size_t>((uint64_t{xQuads} + 1) * pointsZ * 3));
    for (const SurfaceRange& range : ranges) {
        const uint64_t first = uint64_t{range.location} * kFloatsPerVertex;
        if (range.length != quads * kVerticesPerQuad ||
            first + uint64_t{range.length} * kFloatsPerVertex > vertices.size())
            continue;
        float* const surface = vertices.data() + first;
        const auto normal = [&](uint64_t i, uint64_t k, uint32_t v) {
            return surface + ((i * zQuads + k) * kVerticesPerQuad + v) * kFloatsPerVertex;
        };
        // Each grid point's sum of the normals of the triangles that meet there, gathered from
        // its quads in the order of the quads and of their vertices: the same additions in the
        // same order as summing quad after quad into the points, so the same floats, but each
        // point is written by one thread only. The corners of a quad's vertices: (0, 0) for
        // vertices 0 and 3, (0, 1) for 1, (1, 1) for 2 and 4, (1, 0) for 5.
        inParallel(uint64_t{xQuads} + 1, [&](uint64_t firstRow, uint64_t endRow) {
            for (uint64_t pi = firstRow; pi < endRow; ++pi) {
                for (uint64_t pk = 0; pk < pointsZ; ++pk) {
                    float sum[3] = {0.0f, 0.0f, 0.0f};
                    const auto add = [&](const float* vertex) {
                        sum[0] += vertex[0];
                        sum[1] += vertex[1];
                        sum[2] += vertex[2];
                    };
                    const bool left = pi > 0, right = pi < xQuads;
                    const bool near = pk > 0, far = pk < zQuads;
                    if (left && near) {
                        add(normal(pi - 1, pk - 1, 2));
                        add(normal(pi - 1, pk - 1, 4));
                    }
                    if (left && far)
                        add(normal(pi - 1, pk, 5));
                    if (right && near)
                        add(normal(pi, pk - 1, 1));
                    if (right && far) {
                        add(normal(pi, pk, 0));
                        add(normal(pi, pk, 3));
                    }
                    float* const out = sums.data() + (pi * pointsZ + pk) * 3;
                    const float length =
                        std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
                    if (length > 0.0f) {
                        sum[0] /= length;
                        sum[1] /= length;
                        sum[2] /= length;
                    }
                    out[0] = sum[0];
                    out[1] = sum[1];
                    out[2] = sum[2];
                }
            }
        });
        inParallel(xQuads, [&](uint64_t firstRow, uint64_t endRow) {
            for (uint64_t i = firstRow; i < endRow; ++i) {
                for (uint64_t k = 0; k < zQuads; ++k) {
                    for (uint32_t v = 0; v < kVerticesPerQuad; ++v) {
                        float* const vertex = normal(i, k, v);
                        const float* sum =
                            sums.data() + ((i + kCornerX[v]) * pointsZ + k + kCornerZ[v]) * 3;
                        // A point whose triangles cancel out keeps its own triangle's normal.
                        if (sum[0] != 0.0f || sum[1] != 0.0f || sum[2] != 0.0f) {
                            vertex[0] = sum[0];
                            vertex[1] = sum[1];
                            vertex[2] = sum[2];
                        }
                    }
                }
            }
        });
    }
}

} // namespace sorvane
