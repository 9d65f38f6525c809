#include "render/OffscreenPlot.h"

#include "common/FailWith.h"
#include "render/OffscreenTarget.h"
#include "render/PlotRenderer.h"

namespace sorvane {

PlotInputs defaultPlotInputs() {
    return {};
}

namespace {

SurfaceFrame renderFrame(const PlotInputs& inputs, QSize size, bool projectedOnly, QString* error) {
    SurfaceFrame frame;
    if (size.isEmpty()) {
        failWith<QImage>(error, QStringLiteral("The image size %1 × %2 is empty.")
                                    .arg(size.width())
                                    .arg(size.height()));
        return frame;
    }
    const OffscreenTarget target(size);
    if (!target.isReady()) {
        failWith<QImage>(error, target.error());
        return frame;
    }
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
    renderer.setAnnotation(inputs.annotation);
    renderer.setGridShown(inputs.gridShown);
    renderer.setVisibleRange(inputs.visibleRange);
    renderer.setDecorationsShown(inputs.decorationsShown);
    renderer.setBackground(inputs.background);
    renderer.setDecorationsProjectedOnly(projectedOnly);
    renderer.setSurfaces(inputs.data.data(), static_cast<uint32_t>(inputs.data.size()),
                         inputs.ranges);
    renderer.setColors(inputs.colors);
    renderer.drawRect(size.width(), size.height());
    frame.image = target.image();
    frame.decorations = renderer.projectedDecorations();
    renderer.releaseResources();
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
