#include "render/OpenGLPlotView.h"

namespace sorvane {

OpenGLPlotView::OpenGLPlotView(QWidget* parent)
    : BasicOpenGLView(std::make_unique<PlotRenderer>(), parent) {
    mutablePlot().setLightHeight(2.0f);
}

OpenGLPlotView::~OpenGLPlotView() {
    if (hasContext()) {
        makeCurrent();
        mutablePlot().releaseResources();
        doneCurrent();
    }
}

PlotRenderer& OpenGLPlotView::mutablePlot() {
    return static_cast<PlotRenderer&>(baseRenderer());
}

const PlotRenderer& OpenGLPlotView::plot() const {
    return static_cast<const PlotRenderer&>(renderer());
}

void OpenGLPlotView::setSurfaces(const float* data, uint32_t size,
                                 std::optional<std::vector<SurfaceRange>> ranges) {
    if (!hasContext()) {
        pending_.ranges = std::move(ranges);
        pending_.data.reset();
        if (pending_.ranges && data)
            pending_.data.emplace(data, data + size);
        return;
    }
    makeCurrent();
    mutablePlot().setSurfaces(data, size, std::move(ranges));
}

void OpenGLPlotView::setLabels(const QStringList& labels) {
    labelStrings_ = labels;
    if (!hasContext()) {
        pending_.labels = labels;
        return;
    }
    makeCurrent();
    mutablePlot().setLabels(labels);
}

void OpenGLPlotView::prepareOpenGL() {
    BasicOpenGLView::prepareOpenGL();
    uploadPending();
}

void OpenGLPlotView::uploadPending() {
    if (pending_.ranges) {
        const std::vector<float> data = pending_.data.value_or(std::vector<float>{});
        mutablePlot().setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                                  std::move(pending_.ranges));
    }
    if (pending_.labels)
        mutablePlot().setLabels(*pending_.labels);
    pending_ = {};
}

void OpenGLPlotView::contextAboutToBeDestroyed() {
    // Keep the plot for the next context: read the buffer back before it goes.
    if (plot().ranges()) {
        pending_.data = plot().readBackVertexData();
        pending_.ranges = plot().ranges();
    }
    pending_.labels = labelStrings_;
    mutablePlot().releaseResources();
}

} // namespace sorvane
