/*
 * Ties a renderer to the life of a widget's GL context. Each new context resets the stored view
 * size and runs prepareOpenGL; each paint then hands the renderer the widget's size in device
 * pixels, and the renderer does its own resize check.
 */
#include "render/BasicOpenGLView.h"

#include "render/ReportGLError.h"

#include <QOpenGLContext>

namespace sorvane {

BasicOpenGLView::BasicOpenGLView(QWidget* parent)
    : BasicOpenGLView(std::make_unique<BasicRenderer>(), parent) {}

BasicOpenGLView::BasicOpenGLView(std::unique_ptr<BasicRenderer> renderer, QWidget* parent)
    : QOpenGLWidget(parent), renderer_(std::move(renderer)) {
    // The format has to be set before the widget creates its context, hence here.
    setFormat(basicPixelFormat());
}

BasicOpenGLView::~BasicOpenGLView() {
    // The widget base deletes the context after this object is gone; no callback may reach it.
    disconnect(contextConnection_);
}

QSurfaceFormat BasicOpenGLView::basicPixelFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(16);
    format.setSwapInterval(1);
    return format;
}

bool BasicOpenGLView::hasContext() const {
    return context() != nullptr && context()->isValid();
}

void BasicOpenGLView::updateProjection() {
    if (!hasContext())
        return;
    // Callers come from outside the paint cycle, where another context, or none, may be current.
    makeCurrent();
    renderer_->updateProjection();
}

void BasicOpenGLView::initializeGL() {
    // Runs again for each new context, so the link to the previous one goes first.
    disconnect(contextConnection_);
    // Direct, so the cleanup runs inside the signal, while the context still exists.
    contextConnection_ = connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            makeCurrent();
            contextAboutToBeDestroyed();
            doneCurrent();
        },
        Qt::DirectConnection);
    // A new context starts with a new viewport and projection.
    renderer_->camera().viewWidth = 0;
    // Zero differs from a real size, so the next drawRect sets both again.
    renderer_->camera().viewHeight = 0;
    prepareOpenGL();
}

void BasicOpenGLView::prepareOpenGL() {
    renderer_->prepareOpenGL();
}

void BasicOpenGLView::resizeGL(int width, int height) {
    reshape(width, height);
}

void BasicOpenGLView::reshape(int width, int height) {
    const qreal ratio = devicePixelRatioF();
    renderer_->reshape(width * ratio, height * ratio);
}

void BasicOpenGLView::paintGL() {
    const qreal ratio = devicePixelRatioF();
    renderer_->drawRect(width() * ratio, height() * ratio);
    // The widget presents the frame once paintGL returns.
    reportGLError();
}

} // namespace sorvane
