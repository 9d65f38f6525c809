#include "results/SurfaceSmoothRow.h"

#include "results/SurfaceLanes.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace sorvane {

namespace {

using namespace surface_lanes;

// Room past the end, so that a group of four read from the last places stays in the storage.
constexpr uint32_t pad = 4;
constexpr uint32_t floatsPerVertex = 6;

// One grid point's vertex from its normal's terms summed in order, made unit length; a sum of
// length 0 stays as it is.
void finishPoint(float (&sum)[3], float x, float height, float z, PointNormalLine& line,
                 uint32_t k) {
    const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (length > 0.0f) {
        sum[0] /= length;
        sum[1] /= length;
        sum[2] /= length;
    }
    float* vertex = line.vertices.data() + size_t{k} * floatsPerVertex;
    vertex[0] = sum[0];
    vertex[1] = sum[1];
    vertex[2] = sum[2];
    vertex[3] = x;
    vertex[4] = height;
    vertex[5] = z;
    const bool stands = sum[0] != 0.0f || sum[1] != 0.0f || sum[2] != 0.0f;
    line.stands[k] = stands ? -1 : 0;
    line.allStand = line.allStand && stands;
}

void addTriangle(float (&sum)[3], const std::vector<float>& x, const std::vector<float>& y,
                 const std::vector<float>& z, uint32_t k) {
    sum[0] += x[k];
    sum[1] += y[k];
    sum[2] += z[k];
}

void pointNormal(const TriangleNormalRow* before, const TriangleNormalRow* after, float x,
                 const float* zs, const float* heights, uint32_t quads, uint32_t k,
                 PointNormalLine& line) {
    float sum[3] = {0.0f, 0.0f, 0.0f};
    if (before && k > 0) {
        addTriangle(sum, before->ax, before->ay, before->az, k - 1);
        addTriangle(sum, before->bx, before->by, before->bz, k - 1);
    }
    if (before && k < quads)
        addTriangle(sum, before->bx, before->by, before->bz, k);
    if (after && k > 0)
        addTriangle(sum, after->ax, after->ay, after->az, k - 1);
    if (after && k < quads) {
        addTriangle(sum, after->ax, after->ay, after->az, k);
        addTriangle(sum, after->bx, after->by, after->bz, k);
    }
    finishPoint(sum, x, heights[k], zs[k], line, k);
}

// Points k ... k + 3 of a line between two quad rows, none of them at a line's end: the same six
// terms in the same order as pointNormal adds them, and the same steps to unit length. Returns
// where the normals stand.
LaneMask fourPointNormals(const TriangleNormalRow& before, const TriangleNormalRow& after, float x,
                          const float* zs, const float* heights, uint32_t k,
                          PointNormalLine& line) {
    Lanes sum[3] = {Lanes{}, Lanes{}, Lanes{}};
    const auto add = [&](const std::vector<float>& tx, const std::vector<float>& ty,
                         const std::vector<float>& tz, uint32_t at) {
        sum[0] += load(tx.data() + at);
        sum[1] += load(ty.data() + at);
        sum[2] += load(tz.data() + at);
    };
    add(before.ax, before.ay, before.az, k - 1);
    add(before.bx, before.by, before.bz, k - 1);
    add(before.bx, before.by, before.bz, k);
    add(after.ax, after.ay, after.az, k - 1);
    add(after.ax, after.ay, after.az, k);
    add(after.bx, after.by, after.bz, k);
    const Lanes length = rootOf(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const LaneMask positive = length > 0.0f;
    for (Lanes& c : sum)
        c = positive ? c / length : c;
    const LaneMask stands = (sum[0] != 0.0f) | (sum[1] != 0.0f) | (sum[2] != 0.0f);
    std::memcpy(line.stands.data() + k, &stands, sizeof stands);
    // The four vertices nx ny nz x y z one after the other: the normals and x turned into one
    // group of four a point, the heights and depths paired point by point.
    const Lanes X = Lanes{} + x;
    const Pairs xy = interleave(sum[0], sum[1]), zx = interleave(sum[2], X);
    const Lanes p0 = __builtin_shufflevector(xy.first, zx.first, 0, 1, 4, 5);
    const Lanes p1 = __builtin_shufflevector(xy.first, zx.first, 2, 3, 6, 7);
    const Lanes p2 = __builtin_shufflevector(xy.second, zx.second, 0, 1, 4, 5);
    const Lanes p3 = __builtin_shufflevector(xy.second, zx.second, 2, 3, 6, 7);
    const Pairs hz = interleave(load(heights + k), load(zs + k));
    float* out = line.vertices.data() + size_t{k} * floatsPerVertex;
    store(out, p0);
    store(out + 4, __builtin_shufflevector(hz.first, p1, 0, 1, 4, 5));
    store(out + 8, __builtin_shufflevector(p1, hz.first, 2, 3, 6, 7));
    store(out + 12, p2);
    store(out + 16, __builtin_shufflevector(hz.second, p3, 0, 1, 4, 5));
    store(out + 20, __builtin_shufflevector(p3, hz.second, 2, 3, 6, 7));
    return stands;
}

// A vertex at point k of `line`: the point's normal where it stands, else its triangle's `own`.
float* putAt(float* out, const PointNormalLine& line, uint32_t k, const float (&own)[3]) {
    const float* vertex = line.vertices.data() + size_t{k} * floatsPerVertex;
    std::memcpy(out, line.stands[k] ? vertex : own, 3 * sizeof(float));
    std::memcpy(out + 3, vertex + 3, 3 * sizeof(float));
    return out + floatsPerVertex;
}

// A quad where some grid point's triangles cancel out, vertex by vertex.
float* writeQuadWithOwnNormals(const SmoothQuadRow& row, uint32_t k, float* out) {
    const TriangleNormalRow& t = *row.triangles;
    const float a[3] = {t.ax[k], t.ay[k], t.az[k]};
    const float b[3] = {t.bx[k], t.by[k], t.bz[k]};
    const PointNormalLine& near = *row.nearPoints;
    const PointNormalLine& far = *row.farPoints;
    out = putAt(out, near, k, a);
    out = putAt(out, near, k + 1, a);
    out = putAt(out, far, k + 1, a);
    out = putAt(out, near, k, b);
    out = putAt(out, far, k + 1, b);
    return putAt(out, far, k, b);
}

// The first two floats of `low` and of `high`, in that order.
Lanes halves(const float* low, const float* high) {
    float both[4];
    std::memcpy(both, low, 2 * sizeof(float));
    std::memcpy(both + 2, high, 2 * sizeof(float));
    return load(both);
}

struct Plain {
    static void put(float* p, Lanes v) { store(p, v); }
};

#if defined(__SSE__)
struct Streamed {
    static void put(float* p, Lanes v) { _mm_stream_ps(p, v); }
};
#else
using Streamed = Plain;
#endif

// Quads whose grid points all stand: each vertex is its point's, so a quad is its six vertices
// copied from the two lines, v0 v1 from near points k and k + 1 (side by side there), v2 v4 far
// point k + 1, v3 near point k and v5 far point k, written 16 bytes at a time.
template <typename Store>
float* copyQuads(const PointNormalLine& nearLine, const PointNormalLine& farLine, uint32_t first,
                 uint32_t end, float* out) {
    for (uint32_t k = first; k < end; ++k) {
        const float* near = nearLine.vertices.data() + size_t{k} * floatsPerVertex;
        const float* far = farLine.vertices.data() + size_t{k} * floatsPerVertex;
        const Lanes farNext = load(far + 6);
        Store::put(out, load(near));
        Store::put(out + 4, load(near + 4));
        Store::put(out + 8, load(near + 8));
        Store::put(out + 12, farNext);
        Store::put(out + 16, halves(far + 10, near));
        Store::put(out + 20, load(near + 2));
        Store::put(out + 24, farNext);
        Store::put(out + 28, halves(far + 10, far));
        Store::put(out + 32, load(far + 2));
        out += 36;
    }
    return out;
}

} // namespace

TriangleNormalRow::TriangleNormalRow(uint32_t quads)
    : ax(quads + pad), ay(quads + pad), az(quads + pad), bx(quads + pad), by(quads + pad),
      bz(quads + pad) {}

PointNormalLine::PointNormalLine(uint32_t quads)
    : vertices(size_t{quads + 1} * floatsPerVertex), stands(quads + 1 + pad) {}

void triangleNormalsOfRow(float x0, float x1, const float* zs, const float* near, const float* far,
                          uint32_t quads, TriangleNormalRow& normals) {
    uint32_t k = 0;
    const Lanes X0 = Lanes{} + x0, X1 = Lanes{} + x1;
    for (; k + 4 <= quads; k += 4) {
        Lanes a[3], b[3];
        quadNormals(X0 - X1, load(zs + k) - load(zs + k + 1), load(near + k), load(near + k + 1),
                    load(far + k), load(far + k + 1), rootOf, a, b);
        store(normals.ax.data() + k, a[0]);
        store(normals.ay.data() + k, a[1]);
        store(normals.az.data() + k, a[2]);
        store(normals.bx.data() + k, b[0]);
        store(normals.by.data() + k, b[1]);
        store(normals.bz.data() + k, b[2]);
    }
    for (; k < quads; ++k) {
        float a[3], b[3];
        quadNormals(
            x0 - x1, zs[k] - zs[k + 1], near[k], near[k + 1], far[k], far[k + 1],
            [](float v) { return std::sqrt(v); }, a, b);
        normals.ax[k] = a[0];
        normals.ay[k] = a[1];
        normals.az[k] = a[2];
        normals.bx[k] = b[0];
        normals.by[k] = b[1];
        normals.bz[k] = b[2];
    }
}

void pointNormalsOfLine(const TriangleNormalRow* before, const TriangleNormalRow* after, float x,
                        const float* zs, const float* heights, uint32_t quads,
                        PointNormalLine& line) {
    line.allStand = true;
    if (!before || !after) {
        for (uint32_t k = 0; k <= quads; ++k)
            pointNormal(before, after, x, zs, heights, quads, k, line);
        return;
    }
    pointNormal(before, after, x, zs, heights, quads, 0, line);
    uint32_t k = 1;
    LaneMask stand = ~LaneMask{};
    for (; k + 4 <= quads; k += 4)
        stand &= fourPointNormals(*before, *after, x, zs, heights, k, line);
    line.allStand = line.allStand && stand[0] && stand[1] && stand[2] && stand[3];
    for (; k <= quads; ++k)
        pointNormal(before, after, x, zs, heights, quads, k, line);
}

float* writeSmoothQuads(const SmoothQuadRow& row, uint32_t first, uint32_t count, float* out) {
    const uint32_t end = first + count;
    if (!row.nearPoints->allStand || !row.farPoints->allStand) {
        for (uint32_t k = first; k < end; ++k)
            out = writeQuadWithOwnNormals(row, k, out);
        return out;
    }
    if (reinterpret_cast<uintptr_t>(out) % 16 == 0)
        return copyQuads<Streamed>(*row.nearPoints, *row.farPoints, first, end, out);
    return copyQuads<Plain>(*row.nearPoints, *row.farPoints, first, end, out);
}

void finishSmoothQuads() {
#if defined(__SSE__)
    _mm_sfence();
#endif
}

} // namespace sorvane
