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
        pending_.labels = true;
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
        // The renderer copies the floats into its buffer; the pending copy goes right after.
        const std::vector<float> data = std::move(pending_.data).value_or(std::vector<float>{});
        mutablePlot().setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                                  std::move(pending_.ranges));
    }
    if (pending_.labels)
        mutablePlot().setLabels(labelStrings_);
    pending_ = {};
}

void OpenGLPlotView::contextAboutToBeDestroyed() {
    // Keep the plot for the next context: read the buffer back before it goes.
    if (plot().ranges()) {
        pending_.data = plot().readBackVertexData();
        pending_.ranges = plot().ranges();
    }
    pending_.labels = true;
    mutablePlot().releaseResources();
}

} // namespace sorvane
