#pragma once

#include <cstdint>

namespace sorvane {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One per view, held by value and written in place by the view controls.
struct CameraRecord {
    Point3 viewPos;  // eye position
    Point3 viewDir;  // the point the eye looks at (a target, not a direction)
    Point3 viewUp;   // up vector
    Point3 rotPoint; // rotation point; no drawing reads it
    double aperture = 0.0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
};

// The one shared origin, handed out by reference.
const Point3& sceneOrigin();

} // namespace sorvane
