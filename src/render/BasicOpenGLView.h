#pragma once

#include "render/BasicRenderer.h"

#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <memory>

namespace sorvane {

// Hosts a renderer in a widget: the context from the basic pixel format, preparation once, the
// drawing cycle on every paint, each with the widget's own context current.
class BasicOpenGLView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit BasicOpenGLView(QWidget* parent = nullptr);
    ~BasicOpenGLView() override;

    // Compatibility profile, double-buffered, 16-bit depth, swaps on the display refresh.
    static QSurfaceFormat basicPixelFormat();

    CameraRecord& camera() { return renderer_->camera(); }
    const Point3& origin() const { return renderer_->origin(); }
    float shapeSize() const { return renderer_->shapeSize(); }
    void setShapeSize(float size) { renderer_->setShapeSize(size); }
    float yRotation() const { return renderer_->yRotation(); }
    void setYRotation(float degrees) { renderer_->setYRotation(degrees); }
    // Recomputes the projection now, with this view's context current.
    void updateProjection();
    void setNeedsDisplay() { update(); }

    // True once the context exists; before that nothing can reach the GL.
    bool hasContext() const;
    const BasicRenderer& renderer() const { return *renderer_; }

protected:
    BasicOpenGLView(std::unique_ptr<BasicRenderer> renderer, QWidget* parent);
    BasicRenderer& baseRenderer() { return *renderer_; }
    // Puts another renderer in place; the old one goes at once (with this view's context
    // current, when it holds GL objects).
    void setRenderer(std::unique_ptr<BasicRenderer> renderer) { renderer_ = std::move(renderer); }

    void initializeGL() final;
    void resizeGL(int width, int height) final;
    void paintGL() final;

    virtual void prepareOpenGL();
    virtual void reshape(int width, int height);
    // The context is going away (the widget moves to another window, or closes): GL objects
    // must be let go while it is still current.
    virtual void contextAboutToBeDestroyed() {}

private:
    std::unique_ptr<BasicRenderer> renderer_;
    QMetaObject::Connection contextConnection_;
};

} // namespace sorvane
