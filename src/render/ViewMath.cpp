/*
 * Holds the small calculations behind the plot view: clip planes, slider steps across the end of a
 * turn, folded angles, whole-number view sizes and the standard camera. Results depend only on
 * arguments and fixed defaults.
 */
#include "render/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane {

const Point3& sceneOrigin() {
    static const Point3 origin;
    return origin;
}

ProjectionPlanes projectionPlanes(float shapeSize, double eyeZ) {
    const double half = shapeSize * 0.5;
    // At size 5, an eyeZ of 4 gives 0.1 and 10, and -4 gives 1.5 and 65.
    return {std::max(0.1, -eyeZ - half), 10.0 * std::max(1.0, half - eyeZ)};
}

float aspectRatio(int32_t viewWidth, int32_t viewHeight) {
    return static_cast<float>(viewWidth) / static_cast<float>(viewHeight);
}

float setCameraPos(float oldValue, float newValue, float maximum) {
    const float d = newValue - oldValue;
    if (!(std::fabs(d) > 0.5f * maximum))
        return d;
    // Past half a turn the step goes through the end of the range: with a maximum of 360, 350 to
    // 10 gives 20 and 10 to 350 gives -20.
    if (d < 0.0f)
        return (maximum - oldValue) + newValue;
    return (newValue - maximum) - oldValue;
}

float foldedRotation(float rotation, float maximum) {
    if (rotation < maximum)
        return rotation;
    // Drops whole turns: 725 with a maximum of 360 gives 5, and 360 itself gives 0.
    return rotation - std::trunc(rotation / maximum) * maximum;
}

// Fractions are cut, so 640.9 gives 640; zero, negative and NaN extents give 0.
int32_t truncatedExtent(double extent) {
    // Bounds beyond what a viewport can hold are clamped rather than overflowing the cast.
    if (!(extent > 0.0))
        return 0;
    if (extent >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(extent);
}

CameraRecord standardCamera() {
    const CameraResetValues reset;
    CameraRecord camera;
    camera.viewPos = {reset.eyeXPos, reset.eyeYPos, reset.eyeZPos};
    camera.viewDir = {reset.eyeXDir, reset.eyeYDir, reset.eyeZDir};
    camera.viewUp = reset.viewUp;
    camera.rotPoint = sceneOrigin();
    camera.aperture = reset.aperture;
    return camera;
}

} // namespace sorvane
