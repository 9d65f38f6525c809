// Four floats at a time for the surface builders, and the triangle normals of a quad written once
// for single floats and for four quads at a time, so that both give the same results.
#pragma once

#include <cmath>
#include <cstring>

namespace sorvane::surface_lanes {

// Four floats: one of each of four consecutive quads, or four consecutive floats of one quad's
// vertex data. Writing a quad's 36 floats one at a time is limited by the stores the processor
// can make a cycle; whole groups of four are written faster.
using Lanes = float __attribute__((vector_size(16)));
// A lane mask: all bits set where a comparison of Lanes holds.
using LaneMask = int __attribute__((vector_size(16)));

inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

inline LaneMask loadMask(const int* p) {
    LaneMask v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Square roots lane by lane; in a file built with -fno-math-errno they are plain instructions.
inline Lanes rootOf(Lanes v) {
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
}

// Two attributes of four quads interleaved: a0 b0 a1 b1 and a2 b2 a3 b3.
struct Pairs {
    Lanes first, second;
};

inline Pairs interleave(Lanes a, Lanes b) {
    return {__builtin_shufflevector(a, b, 0, 4, 1, 5), __builtin_shufflevector(a, b, 2, 6, 3, 7)};
}

// Writes a_q b_q c_q d_q at the same place of each of the four quads' vertex data.
inline void storeGroup(float* out, const Pairs& ab, const Pairs& cd) {
    constexpr int quad = 36;
    store(out, __builtin_shufflevector(ab.first, cd.first, 0, 1, 4, 5));
    store(out + quad, __builtin_shufflevector(ab.first, cd.first, 2, 3, 6, 7));
    store(out + 2 * quad, __builtin_shufflevector(ab.second, cd.second, 0, 1, 4, 5));
    store(out + 3 * quad, __builtin_shufflevector(ab.second, cd.second, 2, 3, 6, 7));
}

// The normals of a quad's two triangles, from the quad's width dx = x0 - x1 and depth
// dz = z0 - z1 and its corner heights n0 n1 (near, at z0 and z1) and f0 f1 (far). The quad's sides
// run along x and z, so the terms of each cross product that are products with zero are left
// out.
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

} // namespace sorvane::surface_lanes
