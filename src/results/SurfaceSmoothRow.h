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

// The smoothed normal of every grid point of one grid line, component by component, and whether
// it stands (all bits set) or its triangles cancel out there (0), where a vertex keeps the normal
// of its own triangle.
struct PointNormalLine {
    std::vector<float> x, y, z;
    std::vector<int> stands;
    explicit PointNormalLine(uint32_t quads);
};

// The normals of the quads between the grid lines x0 and x1 at the depths zs[0] ... zs[quads],
// with the heights `near` on x0 and `far` on x1.
void triangleNormalsOfRow(float x0, float x1, const float* zs, const float* near, const float* far,
                          uint32_t quads, TriangleNormalRow& normals);

// The normals of the grid points of a line: at each, the sum of the normals of the triangles that
// meet there, from the quad row `before` the line (none on a surface's first line) and the one
// `after` it (none on its last), made unit length. The terms are added in the order of the quads
// and of their vertices, as summing quad after quad into the points would add them.
void pointNormalsOfLine(const TriangleNormalRow* before, const TriangleNormalRow* after,
                        uint32_t quads, PointNormalLine& line);

// Quads first ... first + count - 1 of a quad row between the grid lines x0 and x1, with the
// heights `near` on x0 and `far` on x1 at the depths zs, the quads' triangle normals and the
// smoothed normals of both grid lines.
struct SmoothQuadRow {
    float x0 = 0, x1 = 0;
    const float* zs = nullptr;
    const float* near = nullptr;
    const float* far = nullptr;
    const TriangleNormalRow* triangles = nullptr;
    const PointNormalLine* nearPoints = nullptr;
    const PointNormalLine* farPoints = nullptr;
};

// Writes 36 floats a quad for quads first ... first + count - 1: the two triangles P00 P01 P11 and
// P00 P11 P10, every vertex the smoothed normal of its grid point (its triangle's own where the
// point has none) followed by its position. Returns the end of what was written.
float* writeSmoothQuads(const SmoothQuadRow& row, uint32_t first, uint32_t count, float* out);

} // namespace sorvane
