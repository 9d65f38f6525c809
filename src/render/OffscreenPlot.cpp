#include "render/OffscreenPlot.h"

#include "render/BasicOpenGLView.h"
#include "render/GLHeaders.h"
#include "render/PlotRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

namespace sorvane {

PlotInputs defaultPlotInputs() {
    return {};
}

namespace {

QImage failed(QString* error, const QString& why) {
    if (error)
        *error = why;
    return {};
}

QImage drawFrame(const PlotInputs& inputs, QSize size) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    QOpenGLFramebufferObject fbo(size, format);
    if (!fbo.isValid() || !fbo.bind())
        return {};
    QImage image;
    {
        PlotRenderer renderer;
        renderer.prepareOpenGL();
        renderer.camera() = inputs.camera;
        // The resize check must see a new size on this first frame.
        renderer.camera().viewWidth = 0;
        renderer.camera().viewHeight = 0;
        renderer.setYRotation(inputs.yRotation);
        renderer.setLightHeight(inputs.lightHeight);
        renderer.setDimensions(inputs.dimensions);
        renderer.setLabels(inputs.labels);
        renderer.setSurfaces(inputs.data.data(), static_cast<uint32_t>(inputs.data.size()),
                             inputs.ranges);
        renderer.setColors(inputs.colors);
        renderer.drawRect(size.width(), size.height());
        glFinish();
        image = fbo.toImage();
        renderer.releaseResources();
    }
    fbo.release();
    return image;
}

} // namespace

QImage renderPlotImage(const PlotInputs& inputs, QSize size, QString* error) {
    if (size.isEmpty())
        return failed(error, QStringLiteral("The image size %1 × %2 is empty.")
                                 .arg(size.width())
                                 .arg(size.height()));
    QOpenGLContext context;
    context.setFormat(BasicOpenGLView::basicPixelFormat());
    if (!context.create())
        return failed(error, QStringLiteral("Could not create an OpenGL context."));
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return failed(error, QStringLiteral("Could not make the OpenGL context current."));
    QImage image = drawFrame(inputs, size);
    context.doneCurrent();
    if (image.isNull())
        return failed(error, QStringLiteral("Could not draw into a framebuffer object."));
    return image;
}

} // namespace sorvane
