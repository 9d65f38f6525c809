#pragma once

#include <cstdint>
#include <vector>

namespace sorvane {

// The two triangle normals of every quad of one quad row (P00 P01 P11 is a, P00 P11 P10 is b),
// component by component, so that four quads are read at a time.
struct TriangleNormalRow {
    std::vector<float> ax, ay, az, bx, by, bz;
    explicit TriangleNormalRow(uint32_t quads);
};

// The vertex of every grid point of one grid line, its smoothed normal followed by its position,
// 6 floats a point as the vertex data hold it, and whether the normal stands or the
// triangles cancel out there (0), where a vertex keeps the normal of its own triangle (all bits
// set where it stands).
struct PointNormalLine {
    std::vector<float> vertices;
    std::vector<int> stands;
    bool allStand = true;
    explicit PointNormalLine(uint32_t quads);
};

// The normals of the quads between the grid lines x0 and x1 at the depths zs[0] ... zs[quads],
// with the heights `near` on x0 and `far` on x1.
void triangleNormalsOfRow(float x0, float x1, const float* zs, const float* near, const float* far,
                          uint32_t quads, TriangleNormalRow& normals);

// The vertices of the grid points of the line x at the depths zs with the heights `heights`. The
// normal at each is the sum of the normals of the triangles that meet there, from the quad row
// `before` the line (none on a surface's first line) and the one `after` it (none on its last),
// made unit length. The terms are added in the order of the quads and of their vertices, as
// summing quad after quad into the points would add them.
void pointNormalsOfLine(const TriangleNormalRow* before, const TriangleNormalRow* after, float x,
                        const float* zs, const float* heights, uint32_t quads,
                        PointNormalLine& line);

// A quad row between two grid lines: the quads' triangle normals and both lines' vertices.
struct SmoothQuadRow {
    const TriangleNormalRow* triangles = nullptr;
    const PointNormalLine* nearPoints = nullptr;
    const PointNormalLine* farPoints = nullptr;
};

// Writes 36 floats a quad for quads first ... first + count - 1: the two triangles P00 P01 P11 and
// P00 P11 P10, every vertex the smoothed normal of its grid point (its triangle's own where the
// point has none) followed by its position. Returns the end of what was written. Where `out` lies
// on 16 bytes, the writes bypass the cache: the vertex data are far larger than what a core
// caches, and are next read by the upload to the graphics card.
float* writeSmoothQuads(const SmoothQuadRow& row, uint32_t first, uint32_t count, float* out);

// Makes the writes that bypassed the cache visible to every thread; called by each thread that
// wrote with writeSmoothQuads before it reports its work done.
void finishSmoothQuads();

} // namespace sorvane
