/*
 * Computes new camera positions and 2-D ranges from mouse drags and wheel notches, without
 * touching a view. The functions take the present state as arguments and return the new one, so
 * nothing is remembered between calls. The 3-D functions work on whole vectors; the 2-D ones treat
 * x and y separately and hold each axis to its limits.
 */
#include "render/ViewGestures.h"

#include "render/ViewMath.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

constexpr double kDegreesPerPixel = 0.5;
constexpr double kZoomPerNotch = 0.15;
constexpr double kNearestEyeDistance = 0.3;
constexpr double kRangeZoomPerNotch = 1.25;
constexpr double kSmallestRange = 2.0 / 1000.0;
constexpr double kFullRange = 2.0;

double length(const Point3& p) {
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

Point3 minus(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point3 plus(const Point3& a, const Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Point3 times(const Point3& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}

Point3 cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 unit(const Point3& a) {
    const double l = length(a);
    // A zero vector stays zero, which pannedCamera() uses to detect a missing sideways direction.
    return l > 0 ? times(a, 1.0 / l) : Point3{};
}

// One axis of the range, zoomed about the fraction f of it.
void zoomAxis(double& low, double& high, double f, double factor) {
    const double width = high - low;
    const double newWidth = std::clamp(width / factor, kSmallestRange, kFullRange);
    // The point at fraction f keeps its place: -1 to 1 zoomed at f = 0.25 by 1.25 becomes -0.9 to
    // 0.7, with -0.5 still a quarter of the way in.
    const double anchor = low + f * width;
    low = anchor - f * newWidth;
    high = low + newWidth;
    // At full width the range snaps to the data square, dropping earlier panning, so the anchor
    // may move here.
    if (newWidth >= kFullRange) {
        low = -1.0;
        high = 1.0;
    }
}

void keepOnData(double& low, double& high) {
    // At least a tenth of the view keeps showing data.
    const double width = high - low;
    // Shifts both ends together so that the width is kept: 1.5 to 3.5 becomes 0.8 to 2.8.
    if (low > 1.0 - 0.1 * width) {
        low = 1.0 - 0.1 * width;
        high = low + width;
    }
    if (high < -1.0 + 0.1 * width) {
        high = -1.0 + 0.1 * width;
        low = high - width;
    }
}

} // namespace

float rotationForDrag(double dxPixels) {
    return static_cast<float>(dxPixels * kDegreesPerPixel);
}

Point3 zoomedEye(const Point3& eye, const Point3& target, double notches) {
    const Point3 towards = minus(target, eye);
    const double distance = length(towards);
    if (distance <= 0.0)
        return eye;
    // Each notch covers the same share of the way to the scene's centre (the target of the
    // standard camera lies far behind the scene), so that the wheel closes in on the plot
    // gradually instead of flying through it.
    const double reach = length(eye) > 0.0 ? length(eye) : distance;
    // For an eye 4 from the centre and heading straight at it, one notch moves it 0.6 and the
    // next, from 3.4, 0.51. Negative notches make the step negative and back the eye away.
    double step = reach * (1.0 - std::pow(1.0 - kZoomPerNotch, notches));
    // Stops 0.3 short of the target; an eye already nearer gets a limit of 0 and can only move
    // away.
    step = std::min(step, distance - std::min(distance, kNearestEyeDistance));
    return plus(eye, times(towards, step / distance));
}

PannedCamera pannedCamera(const CameraRecord& camera, double dxPixels, double dyPixels,
                          int viewHeight) {
    const Point3 forward = unit(minus(camera.viewDir, camera.viewPos));
    Point3 right = unit(cross(forward, camera.viewUp));
    // Looking straight along viewUp leaves no sideways direction, so the x axis stands in.
    if (length(right) == 0.0)
        right = {1.0, 0.0, 0.0};
    const Point3 up = cross(right, forward);
    // One pixel at the depth of the scene's centre.
    const double depth = std::max(0.1, length(camera.viewPos));
    // The visible height at that depth divided by the pixel rows; the tangent takes half the field
    // of view in radians. At depth 4 and 728 rows a pixel is about 0.004.
    const double pixel =
        2.0 * depth * std::tan(kFieldOfView * M_PI / 360.0) / std::max(1, viewHeight);
    // The camera moves against the drag so that the scene follows the mouse; dyPixels counts
    // downwards.
    const Point3 shift = plus(times(right, -dxPixels * pixel), times(up, dyPixels * pixel));
    return {plus(camera.viewPos, shift), plus(camera.viewDir, shift)};
}

VisibleRange zoomedRange(const VisibleRange& range, double fx, double fy, double notches) {
    VisibleRange zoomed = range;
    // Two notches give 1.5625, so a width of 2 shrinks to 1.28; negative notches give a factor
    // below 1 and widen the range.
    const double factor = std::pow(kRangeZoomPerNotch, notches);
    zoomAxis(zoomed.xMin, zoomed.xMax, std::clamp(fx, 0.0, 1.0), factor);
    zoomAxis(zoomed.yMin, zoomed.yMax, std::clamp(fy, 0.0, 1.0), factor);
    return zoomed;
}

VisibleRange pannedRange(const VisibleRange& range, double dxFraction, double dyFraction) {
    VisibleRange panned = range;
    // Dragging by 0.1 turns a range of -1 to 1 into -1.2 to 0.8.
    const double dx = -dxFraction * (range.xMax - range.xMin);
    const double dy = -dyFraction * (range.yMax - range.yMin);
    panned.xMin += dx;
    panned.xMax += dx;
    panned.yMin += dy;
    panned.yMax += dy;
    keepOnData(panned.xMin, panned.xMax);
    keepOnData(panned.yMin, panned.yMax);
    return panned;
}

} // namespace sorvane
