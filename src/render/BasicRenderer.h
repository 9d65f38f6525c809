#pragma once

#include "render/CameraRecord.h"
#include "render/RenderObserver.h"

#include <array>

namespace sorvane {

// The drawing every 3-D view shares: camera record, world rotation, projection, resize check and
// the drawing cycle. It issues GL commands only; the host makes its context current first.
class BasicRenderer {
public:
    BasicRenderer() = default;
    virtual ~BasicRenderer() = default;
    BasicRenderer(const BasicRenderer&) = delete;
    BasicRenderer& operator=(const BasicRenderer&) = delete;

    CameraRecord& camera() { return camera_; }
    const CameraRecord& camera() const { return camera_; }
    const Point3& origin() const { return sceneOrigin(); }
    float shapeSize() const { return shapeSize_; }
    void setShapeSize(float size) { shapeSize_ = size; }
    float yRotation() const { return worldRotation_[0]; }
    void setYRotation(float degrees) { worldRotation_ = {degrees, 0.0f, 1.0f, 0.0f}; }
    const std::array<float, 4>& worldRotation() const { return worldRotation_; }
    const std::array<float, 4>& objectRotation() const { return objectRotation_; }

    // Once, when the context first exists.
    virtual void prepareOpenGL();
    // The perspective projection from the camera and the scene size.
    void updateProjection();
    // Sets the viewport and the projection when the bounds differ from the last ones; returns
    // whether it did.
    bool resizeGL(double boundsWidth, double boundsHeight);
    // The viewport from the bounds alone, when the host learns of a new size.
    void reshape(double boundsWidth, double boundsHeight);
    // Resize check, model view, clear, scene; the host presents the frame.
    void drawRect(double boundsWidth, double boundsHeight);

    // Colours blend by the source alpha; the frame's own alpha stays at the cleared 1, so the
    // picture is opaque wherever it is shown or saved.
    static void blendOverOpaque();

    virtual void updateModelView() {}
    virtual void drawObjects() {}

    // Who is told of new projections, uploads and rebuilt decorations; none by default. The
    // observer outlives the renderer or is taken away first.
    void setObserver(RenderObserver* observer) { observer_ = observer; }
    RenderObserver* observer() const { return observer_; }

protected:
    // The observer, or one that ignores everything.
    RenderObserver& notify() const { return observer_ ? *observer_ : ignoring_; }

private:
    static inline RenderObserver ignoring_;
    CameraRecord camera_;
    std::array<float, 4> worldRotation_{};
    std::array<float, 4> objectRotation_{};
    float shapeSize_ = 0.0f;
    RenderObserver* observer_ = nullptr;
};

} // namespace sorvane
