#include "results/SurfaceQuadRow.h"

#include <cmath>
#include <cstring>

namespace sorvane {

namespace {

// The normals of a quad's two triangles, from the quad's width dx = x0 - x1 and depth
// dz = z0 - z1 and its corner heights n0 n1 (near, at z0 and z1) and f0 f1 (far). The quad's sides
// run along x and z, so the terms of each cross product that are products with zero are left
// out. Written once for single floats and for four quads at a time, so that both give the same
// results.
template <typename T, typename Root>
void quadNormals(T dx, T dz, T n0, T n1, T f0, T f1, Root root, T (&a)[3], T (&b)[3]) {
    // P00 P01 P11: u = P00 - P01 = (0, auy, dz), v = P01 - P11 = (dx, avy, 0).
    const T auy = n0 - n1;
    const T avy = n1 - f1;
    const T anx = -(dz * avy), any = dz * dx, anz = -(auy * dx);
    const T al = root(anx * anx + any * any + anz * anz);
    a[0] = anx / al;
    a[1] = any / al;
    a[2] = anz / al;
    // P00 P11 P10: u = P00 - P11 = (dx, buy, dz), v = P11 - P10 = (0, bvy, -dz).
    const T buy = n0 - f1;
    const T bvy = f1 - f0;
    const T bnx = buy * -dz - dz * bvy, bny = dx * dz, bnz = dx * bvy;
    const T bl = root(bnx * bnx + bny * bny + bnz * bnz);
    b[0] = bnx / bl;
    b[1] = bny / bl;
    b[2] = bnz / bl;
}

// Four floats: one of each of four consecutive quads, or four consecutive floats of one quad's
// vertex data. Writing a quad's 36 floats one at a time is limited by the stores the processor
// can make a cycle; whole groups of four are written faster.
using Lanes = float __attribute__((vector_size(16)));

Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

Lanes rootOf(Lanes v) {
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
}

// Two attributes of four quads interleaved: a0 b0 a1 b1 and a2 b2 a3 b3.
struct Pairs {
    Lanes first, second;
};

Pairs interleave(Lanes a, Lanes b) {
    return {__builtin_shufflevector(a, b, 0, 4, 1, 5), __builtin_shufflevector(a, b, 2, 6, 3, 7)};
}

// Writes a_q b_q c_q d_q at the same place of each of the four quads' vertex data.
void storeGroup(float* out, const Pairs& ab, const Pairs& cd) {
    constexpr int quad = 36;
    store(out, __builtin_shufflevector(ab.first, cd.first, 0, 1, 4, 5));
    store(out + quad, __builtin_shufflevector(ab.first, cd.first, 2, 3, 6, 7));
    store(out + 2 * quad, __builtin_shufflevector(ab.second, cd.second, 0, 1, 4, 5));
    store(out + 3 * quad, __builtin_shufflevector(ab.second, cd.second, 2, 3, 6, 7));
}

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
