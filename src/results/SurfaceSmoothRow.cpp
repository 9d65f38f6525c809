#include "results/SurfaceSmoothRow.h"

#include "results/SurfaceLanes.h"

#include <cmath>

namespace sorvane {

namespace {

using namespace surface_lanes;

// Room past the end, so that a group of four read from the last places stays in the storage.
constexpr uint32_t pad = 4;

Lanes select(LaneMask stands, Lanes point, Lanes own) {
    return stands ? point : own;
}

// One grid point's normal from its terms in order, made unit length; a sum of length 0 stays.
void finishPoint(float (&sum)[3], PointNormalLine& line, uint32_t k) {
    const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (length > 0.0f) {
        sum[0] /= length;
        sum[1] /= length;
        sum[2] /= length;
    }
    line.x[k] = sum[0];
    line.y[k] = sum[1];
    line.z[k] = sum[2];
    line.stands[k] = sum[0] != 0.0f || sum[1] != 0.0f || sum[2] != 0.0f ? -1 : 0;
}

void addTriangle(float (&sum)[3], const std::vector<float>& x, const std::vector<float>& y,
                 const std::vector<float>& z, uint32_t k) {
    sum[0] += x[k];
    sum[1] += y[k];
    sum[2] += z[k];
}

void pointNormal(const TriangleNormalRow* before, const TriangleNormalRow* after, uint32_t quads,
                 uint32_t k, PointNormalLine& line) {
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
    finishPoint(sum, line, k);
}

// Points k ... k + 3 of a line between two quad rows, none of them at a line's end: the same six
// terms in the same order as pointNormal adds them.
void fourPointNormals(const TriangleNormalRow& before, const TriangleNormalRow& after, uint32_t k,
                      PointNormalLine& line) {
    Lanes sum[3] = {Lanes{}, Lanes{}, Lanes{}};
    const auto add = [&](const std::vector<float>& x, const std::vector<float>& y,
                         const std::vector<float>& z, uint32_t at) {
        sum[0] += load(x.data() + at);
        sum[1] += load(y.data() + at);
        sum[2] += load(z.data() + at);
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
    store(line.x.data() + k, sum[0]);
    store(line.y.data() + k, sum[1]);
    store(line.z.data() + k, sum[2]);
    const LaneMask stands = sum[0] != 0.0f || sum[1] != 0.0f || sum[2] != 0.0f;
    std::memcpy(line.stands.data() + k, &stands, sizeof stands);
}

float* put(float* out, float nx, float ny, float nz, float x, float y, float z) {
    out[0] = nx;
    out[1] = ny;
    out[2] = nz;
    out[3] = x;
    out[4] = y;
    out[5] = z;
    return out + 6;
}

// A vertex at point k of `line`: the point's normal where it stands, else the triangle's.
float* putAt(float* out, const PointNormalLine& line, uint32_t k, const float (&own)[3], float x,
             float y, float z) {
    if (line.stands[k])
        return put(out, line.x[k], line.y[k], line.z[k], x, y, z);
    return put(out, own[0], own[1], own[2], x, y, z);
}

float* writeQuad(const SmoothQuadRow& row, uint32_t k, float* out) {
    const float x0 = row.x0, x1 = row.x1, z0 = row.zs[k], z1 = row.zs[k + 1];
    const float n0 = row.near[k], n1 = row.near[k + 1], f0 = row.far[k], f1 = row.far[k + 1];
    const TriangleNormalRow& t = *row.triangles;
    const float a[3] = {t.ax[k], t.ay[k], t.az[k]};
    const float b[3] = {t.bx[k], t.by[k], t.bz[k]};
    const PointNormalLine& near = *row.nearPoints;
    const PointNormalLine& far = *row.farPoints;
    out = putAt(out, near, k, a, x0, n0, z0);
    out = putAt(out, near, k + 1, a, x0, n1, z1);
    out = putAt(out, far, k + 1, a, x1, f1, z1);
    out = putAt(out, near, k, b, x0, n0, z0);
    out = putAt(out, far, k + 1, b, x1, f1, z1);
    return putAt(out, far, k, b, x1, f0, z0);
}

// A point's normal for four consecutive vertices of the same corner.
struct Normal4 {
    Lanes x, y, z;
};

Normal4 cornerNormal(const PointNormalLine& line, uint32_t k, const Lanes (&own)[3]) {
    const LaneMask stands = loadMask(line.stands.data() + k);
    return {select(stands, load(line.x.data() + k), own[0]),
            select(stands, load(line.y.data() + k), own[1]),
            select(stands, load(line.z.data() + k), own[2])};
}

float* writeFourQuads(const SmoothQuadRow& row, uint32_t k, float* out) {
    const Lanes X0 = Lanes{} + row.x0, X1 = Lanes{} + row.x1;
    const Lanes z0 = load(row.zs + k), z1 = load(row.zs + k + 1);
    const Lanes n0 = load(row.near + k), n1 = load(row.near + k + 1);
    const Lanes f0 = load(row.far + k), f1 = load(row.far + k + 1);
    const TriangleNormalRow& t = *row.triangles;
    const Lanes a[3] = {load(t.ax.data() + k), load(t.ay.data() + k), load(t.az.data() + k)};
    const Lanes b[3] = {load(t.bx.data() + k), load(t.by.data() + k), load(t.bz.data() + k)};
    const Normal4 v0 = cornerNormal(*row.nearPoints, k, a);
    const Normal4 v1 = cornerNormal(*row.nearPoints, k + 1, a);
    const Normal4 v2 = cornerNormal(*row.farPoints, k + 1, a);
    const Normal4 v3 = cornerNormal(*row.nearPoints, k, b);
    const Normal4 v4 = cornerNormal(*row.farPoints, k + 1, b);
    const Normal4 v5 = cornerNormal(*row.farPoints, k, b);
    // A quad's floats in groups of four: v0 (normal, position) v1 ... v5, six floats each.
    const Lanes slots[36] = {v0.x, v0.y, v0.z, X0, n0, z0, v1.x, v1.y, v1.z, X0, n1, z1,
                             v2.x, v2.y, v2.z, X1, f1, z1, v3.x, v3.y, v3.z, X0, n0, z0,
                             v4.x, v4.y, v4.z, X1, f1, z1, v5.x, v5.y, v5.z, X1, f0, z0};
    for (int g = 0; g < 36; g += 4)
        storeGroup(out + g, interleave(slots[g], slots[g + 1]),
                   interleave(slots[g + 2], slots[g + 3]));
    return out + 4 * 36;
}

} // namespace

TriangleNormalRow::TriangleNormalRow(uint32_t quads)
    : ax(quads + pad), ay(quads + pad), az(quads + pad), bx(quads + pad), by(quads + pad),
      bz(quads + pad) {}

PointNormalLine::PointNormalLine(uint32_t quads)
    : x(quads + 1 + pad), y(quads + 1 + pad), z(quads + 1 + pad), stands(quads + 1 + pad) {}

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

void pointNormalsOfLine(const TriangleNormalRow* before, const TriangleNormalRow* after,
                        uint32_t quads, PointNormalLine& line) {
    if (!before || !after) {
        for (uint32_t k = 0; k <= quads; ++k)
            pointNormal(before, after, quads, k, line);
        return;
    }
    pointNormal(before, after, quads, 0, line);
    uint32_t k = 1;
    for (; k + 4 <= quads; k += 4)
        fourPointNormals(*before, *after, k, line);
    for (; k <= quads; ++k)
        pointNormal(before, after, quads, k, line);
}

float* writeSmoothQuads(const SmoothQuadRow& row, uint32_t first, uint32_t count, float* out) {
    const uint32_t end = first + count;
    uint32_t k = first;
    for (; k + 4 <= end; k += 4)
        out = writeFourQuads(row, k, out);
    for (; k < end; ++k)
        out = writeQuad(row, k, out);
    return out;
}

} // namespace sorvane
