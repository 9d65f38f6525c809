/*
 * Sets up a context, an offscreen surface and a framebuffer object in that order, stopping at the
 * first failure with the reason in error_.
 */
#include "render/OffscreenTarget.h"

#include "render/BasicOpenGLView.h"
#include "render/GLHeaders.h"

#include <QOpenGLFramebufferObject>

namespace sorvane {

OffscreenTarget::OffscreenTarget(QSize size) {
    context_.setFormat(BasicOpenGLView::basicPixelFormat());
    if (!context_.create()) {
        error_ = QStringLiteral("Could not create an OpenGL context.");
        return;
    }
    // The surface takes the format the context really got, which may differ from the one
    // requested.
    surface_.setFormat(context_.format());
    surface_.create();
    if (!surface_.isValid() || !context_.makeCurrent(&surface_)) {
        error_ = QStringLiteral("Could not make the OpenGL context current.");
        return;
    }
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(size, format);
    if (!fbo_->isValid() || !fbo_->bind())
        error_ = QStringLiteral("Could not draw into a framebuffer object.");
}

OffscreenTarget::~OffscreenTarget() {
    // Without a framebuffer object, setup stopped early and there is nothing to release.
    if (!fbo_)
        return;
    // The framebuffer object is deleted in its own context.
    context_.makeCurrent(&surface_);
    fbo_->release();
    fbo_.reset();
    context_.doneCurrent();
}

QImage OffscreenTarget::image() const {
    if (!isReady())
        return {};
    // Waits until all drawing commands are done before the pixels are read.
    glFinish();
    return fbo_->toImage();
}

} // namespace sorvane
