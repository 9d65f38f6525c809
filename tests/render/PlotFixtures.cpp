/*
 * Builds vertex data for plot tests and reads the resulting pictures back. Two functions produce
 * float lists in the 2-D and 3-D vertex layouts, and two more repeat the camera arithmetic in
 * double precision, so a test can work out where a point must appear without asking the renderer.
 * The image readers then examine a neighbourhood of that pixel, the green label pixels, or the
 * whole picture.
 */
#include "PlotFixtures.h"

#include <QColor>

#include <cmath>
#include <numbers>

namespace sorvane::test {

std::vector<float> curve2D(const std::vector<std::pair<float, float>>& points) {
    std::vector<float> data;
    for (const auto& [x, y] : points)
        data.insert(data.end(), {x, y, 0.0f});
    return data;
}

std::vector<float> flatSurface3D(int quads, float height) {
    std::vector<float> data;
    const auto coordinate = [quads](int i) { return i / (quads * 0.5f) - 1.0f; };
    // x is the outer loop, so with an even number of quads the first half of the data is the half
    // x < 0. A test that erases that half depends on this order.
    for (int i = 0; i < quads; ++i) {
        for (int k = 0; k < quads; ++k) {
            const float x0 = coordinate(i), x1 = coordinate(i + 1);
            const float z0 = coordinate(k), z1 = coordinate(k + 1);
            const float corners[6][2] = {{x0, z0}, {x0, z1}, {x1, z1},
                                         {x0, z0}, {x1, z1}, {x1, z0}};
            for (const auto& corner : corners)
                data.insert(data.end(), {0.0f, 1.0f, 0.0f, corner[0], height, corner[1]});
        }
    }
    return data;
}

namespace {

struct Vec {
    double x, y, z;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    Vec normalized() const {
        const double length = std::sqrt(dot(*this));
        return {x / length, y / length, z / length};
    }
};

Vec vec(const Point3& p) {
    return {p.x, p.y, p.z};
}

} // namespace

QPoint imagePosition(const Point3& point, const CameraRecord& camera, float yRotation, QSize size) {
    const double angle = yRotation * std::numbers::pi / 180.0;
    const Vec p{point.x * std::cos(angle) + point.z * std::sin(angle), point.y,
                -point.x * std::sin(angle) + point.z * std::cos(angle)};
    const Vec eye = vec(camera.viewPos);
    const Vec forward = (vec(camera.viewDir) - eye).normalized();
    // The view direction must not be parallel to viewUp: the cross product would be zero and
    // normalized() would divide by zero.
    const Vec side = forward.cross(vec(camera.viewUp)).normalized();
    const Vec up = side.cross(forward);
    const Vec d = p - eye;
    // 20 degrees is half the vertical field of view; the aspect ratio then sets the horizontal
    // one.
    const double cotangent = 1.0 / std::tan(20.0 * std::numbers::pi / 180.0);
    const double aspect = double(size.width()) / size.height();
    const double ndcX = cotangent / aspect * d.dot(side) / d.dot(forward);
    const double ndcY = cotangent * d.dot(up) / d.dot(forward);
    return {int((ndcX + 1.0) * 0.5 * size.width()), int((1.0 - ndcY) * 0.5 * size.height())};
}

QPoint imagePosition2D(float x, float y, QSize size) {
    // For example, x = −1 gives −0.72, about column 42 of an image 300 wide.
    const double ndcX = 0.8 * (x + 0.1);
    const double ndcY = 0.8 * (y + 0.1);
    return {int((ndcX + 1.0) * 0.5 * size.width()), int((1.0 - ndcY) * 0.5 * size.height())};
}

QColor brightestNear(const QImage& image, QPoint at, int radius) {
    // Also the result when the window lies wholly outside the image.
    QColor best(Qt::black);
    for (int y = at.y() - radius; y <= at.y() + radius; ++y) {
        for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
            if (!image.valid(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > best.red() + best.green() + best.blue())
                best = c;
        }
    }
    return best;
}

QRect greenBounds(const QImage& image) {
    // Starts null; uniting a null rectangle with another gives the other, so an image without
    // green leaves it empty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 128 && c.red() < 60 && c.blue() < 60)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool allBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return false;
    return true;
}

} // namespace sorvane::test
