#pragma once

#include "results/SurfaceRange.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// Gives every vertex of the 3-D surfaces the mean of the normals of the triangles that meet at
// its grid point, so that a surface lit smoothly shows its shape rather than the two flat
// triangles of each quad. Those alternate in brightness wherever a quad is not flat, and at a few
// pixels a quad they make stripes across the whole surface. `vertices` holds, for each range,
// xQuads × zQuads quads of two triangles (P00 P01 P11, P00 P11 P10), each vertex its normal and
// its position; a range of any other length is left as it is.
void smoothSurfaceNormals(std::vector<float>& vertices, std::span<const SurfaceRange> ranges,
                          uint32_t xQuads, uint32_t zQuads);

} // namespace sorvane
