#pragma once

#include "render/CameraRecord.h"
#include "results/SurfaceRange.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <utility>
#include <vector>

namespace sorvane::test {

// A 2-D curve: 3 floats a point.
std::vector<float> curve2D(const std::vector<std::pair<float, float>>& points);

// A flat 3-D surface of quads × quads squares over −1 … 1 at the given height, in the
// normal-then-position layout, every normal (0, 1, 0).
std::vector<float> flatSurface3D(int quads, float height);

// Where a world point lands in an image of the given size (row 0 at the top), for a camera
// with the world turned by yRotation degrees about the vertical axis.
QPoint imagePosition(const Point3& point, const CameraRecord& camera, float yRotation, QSize size);

// Where a 2-D data point lands: the 2-D frame draws p at 0.8 × (p + 0.1).
QPoint imagePosition2D(float x, float y, QSize size);

// The brightest pixel near a position (a window of radius pixels), by the sum of its channels.
QColor brightestNear(const QImage& image, QPoint at, int radius);

// The bounding box of the label's pure green pixels.
QRect greenBounds(const QImage& image);

// Whether every pixel is black.
bool allBlack(const QImage& image);

} // namespace sorvane::test
