#pragma once

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSize>
#include <QString>

#include <memory>

class QOpenGLFramebufferObject;

namespace sorvane {

// A context of the plot views' own format, current on an offscreen surface and drawing into a
// framebuffer object of one size with a depth buffer: where plots are drawn without a window.
// The context stays current for the target's life, so renderers made after it can draw and let
// go of their GL objects before it goes.
class OffscreenTarget {
public:
    explicit OffscreenTarget(QSize size);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Whether drawing can start; if not, error() says why.
    bool isReady() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    // The frame drawn so far, once the GL has finished it.
    QImage image() const;

private:
    QOpenGLContext context_;
    QOffscreenSurface surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    QString error_;
};

} // namespace sorvane
