#include "results/SurfaceSmoothing.h"

#include <cmath>

namespace sorvane {

namespace {

constexpr uint32_t kFloatsPerVertex = 6;
constexpr uint32_t kVerticesPerQuad = 6;
// The grid corner of each of a quad's six vertices: (x step, z step).
constexpr uint32_t kCornerX[kVerticesPerQuad] = {0, 0, 1, 0, 1, 1};
constexpr uint32_t kCornerZ[kVerticesPerQuad] = {0, 1, 1, 0, 1, 0};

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
        float* surface = vertices.data() + first;
        std::fill(sums.begin(), sums.end(), 0.0f);
        // Each vertex's normal is its triangle's: summed into the grid point it lies on.
        for (uint64_t q = 0; q < quads; ++q) {
            const uint64_t i = q / zQuads, k = q % zQuads;
            for (uint32_t v = 0; v < kVerticesPerQuad; ++v) {
                const float* vertex = surface + (q * kVerticesPerQuad + v) * kFloatsPerVertex;
                float* sum = sums.data() + ((i + kCornerX[v]) * pointsZ + k + kCornerZ[v]) * 3;
                sum[0] += vertex[0];
                sum[1] += vertex[1];
                sum[2] += vertex[2];
            }
        }
        for (std::size_t p = 0; p + 2 < sums.size(); p += 3) {
            const float length = std::sqrt(sums[p] * sums[p] + sums[p + 1] * sums[p + 1] +
                                           sums[p + 2] * sums[p + 2]);
            if (length > 0.0f) {
                sums[p] /= length;
                sums[p + 1] /= length;
                sums[p + 2] /= length;
            }
        }
        for (uint64_t q = 0; q < quads; ++q) {
            const uint64_t i = q / zQuads, k = q % zQuads;
            for (uint32_t v = 0; v < kVerticesPerQuad; ++v) {
                float* vertex = surface + (q * kVerticesPerQuad + v) * kFloatsPerVertex;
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
}

} // namespace sorvane
