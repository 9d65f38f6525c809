#pragma once

#include "render/CameraRecord.h"

namespace sorvane {

// What the mouse does to a plot, as arithmetic the view applies through its controls.

// Degrees the 3-D plot turns for a horizontal drag of dx pixels (to the right: positive).
float rotationForDrag(double dxPixels);

// The eye moved along its line to the target for wheel notches (positive: nearer), each notch by
// a share of its distance from the scene's centre; never closer than a small distance to the
// target and never through it.
Point3 zoomedEye(const Point3& eye, const Point3& target, double notches);

// Eye and target moved together across the screen for a drag of (dx, dy) pixels in a view
// viewHeight pixels high, so that the scene follows the mouse at the depth of the scene's
// centre.
struct PannedCamera {
    Point3 eye;
    Point3 target;
};
PannedCamera pannedCamera(const CameraRecord& camera, double dxPixels, double dyPixels,
                          int viewHeight);

// The part of the 2-D plot's data square (−1 … 1 both ways) that the view shows.
struct VisibleRange {
    double xMin = -1.0;
    double xMax = 1.0;
    double yMin = -1.0;
    double yMax = 1.0;

    friend bool operator==(const VisibleRange&, const VisibleRange&) = default;
};

// The range zoomed by wheel notches (positive: in) about the point at fractions (fx, fy) of its
// width and height, which stays where it is; at most 1000 times in, at most the whole square
// out.
VisibleRange zoomedRange(const VisibleRange& range, double fx, double fy, double notches);

// The range moved by fractions of its width and height (a drag to the right shows what lies to
// the left), kept from straying wholly off the data.
VisibleRange pannedRange(const VisibleRange& range, double dxFraction, double dyFraction);

} // namespace sorvane
