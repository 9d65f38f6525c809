#include "render/OffscreenPlot.h"

#include "render/OffscreenTarget.h"
#include "render/PlotRenderer.h"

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

} // namespace

QImage renderPlotImage(const PlotInputs& inputs, QSize size, QString* error) {
    if (size.isEmpty())
        return failed(error, QStringLiteral("The image size %1 × %2 is empty.")
                                 .arg(size.width())
                                 .arg(size.height()));
    const OffscreenTarget target(size);
    if (!target.isReady())
        return failed(error, target.error());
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
    renderer.setSurfaces(inputs.data.data(), static_cast<uint32_t>(inputs.data.size()),
                         inputs.ranges);
    renderer.setColors(inputs.colors);
    renderer.drawRect(size.width(), size.height());
    const QImage image = target.image();
    renderer.releaseResources();
    if (image.isNull())
        return failed(error, QStringLiteral("Could not draw into a framebuffer object."));
    return image;
}

} // namespace sorvane
