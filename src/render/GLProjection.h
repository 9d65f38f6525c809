#pragma once

#include "render/GLHeaders.h"

#include <optional>

namespace sorvane {

// A point in window coordinates: x and y in pixels from the window's bottom-left corner, depth
// from 0 (the near plane) to 1 (the far plane).
struct WindowPoint {
    double x = 0.0;
    double y = 0.0;
    double depth = 0.0;

    // Between the near and the far plane, so it is shown.
    bool inDepthRange() const { return depth >= 0.0 && depth <= 1.0; }
};

// The fixed-function matrices and the viewport as they stand when this is made, read once so
// that many points can be projected through them.
class GLProjection {
public:
    GLProjection();

    // Where the scene point (x, y, z) lands in the window; nothing when it cannot be projected.
    std::optional<WindowPoint> project(double x, double y, double z) const;

    // The viewport: its origin in the window and its size, in pixels.
    GLint viewportX() const { return viewport_[0]; }
    GLint viewportY() const { return viewport_[1]; }
    GLint viewportWidth() const { return viewport_[2]; }
    GLint viewportHeight() const { return viewport_[3]; }

private:
    GLdouble modelView_[16]{};
    GLdouble projection_[16]{};
    GLint viewport_[4]{};
};

} // namespace sorvane
