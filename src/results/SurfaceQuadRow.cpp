#include "results/SurfaceQuadRow.h"

#include "results/SurfaceLanes.h"

#include <cmath>

namespace sorvane {

namespace {

using namespace surface_lanes;

// Four quads from depth position k on.
float* writeFourQuads(const QuadRow& row, uint32_t k, float* out) {
    const Lanes X0 = Lanes{} + row.x0, X1 = Lanes{} + row.x1;
    const Lanes z0 = load(row.zs + k), z1 = load(row.zs + k + 1);
    const Lanes n0 = load(row.near + k), n1 = load(row.near + k + 1);
    const Lanes f0 = load(row.far + k), f1 = load(row.far + k + 1);
    Lanes a[3], b[3];
    quadNormals(X0 - X1, z0 - z1, n0, n1, f0, f1, rootOf, a, b);
    // A quad's floats in groups of four: ax ay az x0 | n0 z0 ax ay | az x0 n1 z1 | ax ay az x1 |
    // f1 z1 bx by | bz x0 n0 z0 | bx by bz x1 | f1 z1 bx by | bz x1 f0 z0.
    const Pairs axy = interleave(a[0], a[1]), bxy = interleave(b[0], b[1]);
    const Pairs azx0 = interleave(a[2], X0), azx1 = interleave(a[2], X1);
    const Pairs bzx0 = interleave(b[2], X0), bzx1 = interleave(b[2], X1);
    const Pairs n0z0 = interleave(n0, z0), n1z1 = interleave(n1, z1);
    const Pairs f0z0 = interleave(f0, z0), f1z1 = interleave(f1, z1);
    storeGroup(out, axy, azx0);
    storeGroup(out + 4, n0z0, axy);
    storeGroup(out + 8, azx0, n1z1);
    storeGroup(out + 12, axy, azx1);
    storeGroup(out + 16, f1z1, bxy);
    storeGroup(out + 20, bzx0, n0z0);
    storeGroup(out + 24, bxy, bzx1);
    storeGroup(out + 28, f1z1, bxy);
    storeGroup(out + 32, bzx1, f0z0);
    return out + 4 * 36;
}

float* put(float* out, const float (&normal)[3], float x, float y, float z) {
    out[0] = normal[0];
    out[1] = normal[1];
    out[2] = normal[2];
    out[3] = x;
    out[4] = y;
    out[5] = z;
    return out + 6;
}

float* writeQuad(const QuadRow& row, uint32_t k, float* out) {
    const float x0 = row.x0, x1 = row.x1, z0 = row.zs[k], z1 = row.zs[k + 1];
    const float n0 = row.near[k], n1 = row.near[k + 1], f0 = row.far[k], f1 = row.far[k + 1];
    float a[3], b[3];
    quadNormals(
        x0 - x1, z0 - z1, n0, n1, f0, f1, [](float v) { return std::sqrt(v); }, a, b);
    out = put(out, a, x0, n0, z0);
    out = put(out, a, x0, n1, z1);
    out = put(out, a, x1, f1, z1);
    out = put(out, b, x0, n0, z0);
    out = put(out, b, x1, f1, z1);
    return put(out, b, x1, f0, z0);
}

} // namespace

float* writeQuadRow(const QuadRow& row, float* out) {
    uint32_t k = 0;
    for (; k + 4 <= row.quads; k += 4)
        out = writeFourQuads(row, k, out);
    for (; k < row.quads; ++k)
        out = writeQuad(row, k, out);
    return out;
}

} // namespace sorvane
