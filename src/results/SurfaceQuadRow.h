#pragma once

#include <cstdint>

namespace sorvane {

// One quad row of a surface, or a stretch of one: the quads between the grid lines x0 and x1,
// `quads` of them along the depth axis at zs[0] ... zs[quads], with the heights `near` (on x0)
// and `far` (on x1) at those depths.
struct QuadRow {
    float x0 = 0, x1 = 0;
    const float* zs = nullptr;
    const float* near = nullptr;
    const float* far = nullptr;
    uint32_t quads = 0;
};

// Writes the row's 36 floats a quad: two flat-shaded triangles P00 P01 P11 and P00 P11 P10 of
// three vertices each, every vertex the unit normal (a - b) x (b - c) of its triangle a, b, c
// followed by its position. Returns the end of what was written.
float* writeQuadRow(const QuadRow& row, float* out);

} // namespace sorvane
