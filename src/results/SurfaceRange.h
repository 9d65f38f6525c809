#pragma once

#include <cstdint>

namespace sorvane {

// One drawn surface or curve: its first vertex and its vertex count in the vertex array.
struct SurfaceRange {
    uint32_t location = 0;
    uint32_t length = 0;

    friend bool operator==(const SurfaceRange&, const SurfaceRange&) = default;
};

// A plot colour as red, green, blue and alpha in 0 … 1.
struct PlotColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    friend bool operator==(const PlotColor&, const PlotColor&) = default;
};

} // namespace sorvane
