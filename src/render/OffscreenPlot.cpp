/*
 * Draws a single plot frame without a window. Both public functions go through renderFrame, which
 * makes a target, picks the renderer for the number of dimensions and lets drawFrame hand over the
 * inputs, draw and read the image back. They differ only in whether a 3-D plot's decorations are
 * drawn or just projected.
 */
#include "render/OffscreenPlot.h"

#include "common/FailWith.h"
#include "render/EmptyPlotRenderer.h"
#include "render/OffscreenTarget.h"
#include "render/Plot2DRenderer.h"
#include "render/Plot3DRenderer.h"

namespace sorvane {

PlotInputs defaultPlotInputs() {
    return {};
}

namespace {

// One frame of the plot through the renderer, into the current framebuffer object, read back
// before the renderer lets go of its buffer and textures.
QImage drawFrame(PlotRenderer& renderer, const PlotInputs& inputs, QSize size,
                 const OffscreenTarget& target) {
    // GL state is prepared before any input is handed over, since setting surfaces or labels may
    // need it.
    renderer.prepareOpenGL();
    renderer.camera() = inputs.camera;
    // The resize check must see a new size on this first frame.
    renderer.camera().viewWidth = 0;
    renderer.camera().viewHeight = 0;
    renderer.setYRotation(inputs.yRotation);
    renderer.setLabels(inputs.labels);
    renderer.setAnnotation(inputs.annotation);
    renderer.setDecorationsShown(inputs.decorationsShown);
    renderer.setBackground(inputs.background);
    renderer.setSurfaces(inputs.data.data(), static_cast<uint32_t>(inputs.data.size()),
                         inputs.ranges);
    renderer.setColors(inputs.colors);
    renderer.drawRect(size.width(), size.height());
    QImage image = target.image();
    renderer.releaseResources();
    return image;
}

// An empty size or an unready target returns early with a null image and the reason in error.
SurfaceFrame renderFrame(const PlotInputs& inputs, QSize size, bool projectedOnly, QString* error) {
    SurfaceFrame frame;
    if (size.isEmpty()) {
        failWith<QImage>(error, QStringLiteral("The image size %1 × %2 is empty.")
                                    .arg(size.width())
                                    .arg(size.height()));
        return frame;
    }
    // Declared before the renderers, so it is destroyed after them and its context is still
    // current when their destructors run.
    const OffscreenTarget target(size);
    if (!target.isReady()) {
        failWith<QImage>(error, target.error());
        return frame;
    }
    if (inputs.dimensions == 2) {
        Plot2DRenderer curves;
        curves.setGridShown(inputs.gridShown);
        curves.setVisibleRange(inputs.visibleRange);
        frame.image = drawFrame(curves, inputs, size, target);
    } else if (inputs.dimensions == 3) {
        Plot3DRenderer surfaces;
        surfaces.setLightHeight(inputs.lightHeight);
        surfaces.setDecorationsProjectedOnly(projectedOnly);
        frame.image = drawFrame(surfaces, inputs, size, target);
        // Read after the frame is drawn, as the projection belongs to that frame's camera and
        // size.
        frame.decorations = surfaces.projectedDecorations();
    } else {
        EmptyPlotRenderer empty;
        frame.image = drawFrame(empty, inputs, size, target);
    }
    // Reading back can still fail after a good start, so the image is checked here for all three
    // renderers.
    if (frame.image.isNull())
        failWith<QImage>(error, QStringLiteral("Could not draw into a framebuffer object."));
    return frame;
}

} // namespace

QImage renderPlotImage(const PlotInputs& inputs, QSize size, QString* error) {
    return renderFrame(inputs, size, false, error).image;
}

SurfaceFrame renderSurfaceFrame(const PlotInputs& inputs, QSize size, QString* error) {
    return renderFrame(inputs, size, true, error);
}

} // namespace sorvane
