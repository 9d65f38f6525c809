#pragma once

#include "render/CameraRecord.h"

namespace sorvane {

// The vertical field of view of the perspective projection, in degrees.
inline constexpr double kFieldOfView = 40.0;
// The extent of the shown scene along the viewing axis once a context is prepared.
inline constexpr float kPreparedShapeSize = 5.0f;

struct ProjectionPlanes {
    double nearPlane = 0.0;
    double farPlane = 0.0;
};

// Depth range of the perspective projection for a scene of shapeSize and an eye at eyeZ:
// near never below 0.1, far never below 10.
ProjectionPlanes projectionPlanes(float shapeSize, double eyeZ);

// The aspect ratio, formed in single precision before the projection widens it.
float aspectRatio(int32_t viewWidth, int32_t viewHeight);

// The step from the slider value a to b on a slider of one turn m, taken the short way round
// when it crosses the end of the range.
float setCameraPos(float oldValue, float newValue, float maximum);

// The view's rotation folded into 0 … m; negative angles are returned as they are.
float foldedRotation(float rotation, float maximum);

// The camera's standard position: eye, target, light height, aperture and up vector.
struct CameraResetValues {
    float eyeXPos = 0.0f;
    float eyeYPos = 1.0f;
    float eyeZPos = 4.0f;
    float eyeXDir = 0.0f;
    float eyeYDir = -2.0f;
    float eyeZDir = -10.0f;
    float lightHeight = 1.0f;
    double aperture = 40.0;
    Point3 viewUp{0.0, 1.0, 0.0};
};

// The "3/4 view": the surfaces seen from above at an angle, turned so that all three axes and
// their numbers show: the eye, the target and the turn about the vertical axis (degrees).
struct ThreeQuarterView {
    Point3 eye{0.0, 2.6, 4.0};
    Point3 target{0.0, 0.1, 0.0};
    float rotation = 30.0f;
};

// The truncation of a view's bounds toward zero, as the resize check stores it.
int32_t truncatedExtent(double extent);

// A camera record at the standard position, for views that are not driven by controls.
CameraRecord standardCamera();

} // namespace sorvane
