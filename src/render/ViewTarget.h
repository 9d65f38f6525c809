#pragma once

#include "render/CameraRecord.h"

namespace sorvane {

// What the view controls drive: a plot view's camera, light and rotation. The GL view implements
// it; tests use a plain fake.
class ViewTarget {
public:
    virtual ~ViewTarget() = default;

    virtual CameraRecord& camera() = 0;
    virtual const Point3& origin() const = 0;
    virtual void updateProjection() = 0;
    virtual float yRotation() const = 0;
    virtual void setYRotation(float degrees) = 0;
    virtual float lightHeight() const = 0;
    virtual void setLightHeight(float height) = 0;
    // Asks for a redraw at the next opportunity.
    virtual void setNeedsDisplay() = 0;
};

} // namespace sorvane
