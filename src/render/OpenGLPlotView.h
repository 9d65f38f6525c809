#pragma once

#include "render/BasicOpenGLView.h"
#include "render/PlotRenderer.h"
#include "render/ViewTarget.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace sorvane {

// The plot in the document window. It draws what it is given (dimensions, labels, vertex data,
// colours) with its own context; camera, light and rotation changes only redraw.
class OpenGLPlotView : public BasicOpenGLView, public ViewTarget {
    Q_OBJECT
public:
    explicit OpenGLPlotView(QWidget* parent = nullptr);
    ~OpenGLPlotView() override;

    // Copies size floats into a new static vertex buffer; no ranges clears the plot and leaves
    // data unread. Before the context exists the data wait for it.
    void setSurfaces(const float* data, uint32_t size,
                     std::optional<std::vector<SurfaceRange>> ranges);
    void setLabels(const QStringList& labels);
    const std::vector<std::unique_ptr<TextureString>>& labels() const { return plot().labels(); }
    const std::optional<std::vector<SurfaceRange>>& ranges() const { return plot().ranges(); }
    const std::vector<PlotColor>& colors() const { return plot().colors(); }
    void setColors(std::vector<PlotColor> colors) { mutablePlot().setColors(std::move(colors)); }
    uint32_t dimensions() const { return plot().dimensions(); }
    void setDimensions(uint32_t dimensions) { mutablePlot().setDimensions(dimensions); }

    // How the 3-D surfaces are lit (the program unless a test asks for the fixed-function path).
    void setSurfaceLighting(PlotRenderer::SurfaceLighting lighting) {
        mutablePlot().setSurfaceLighting(lighting);
    }

    // Vertex buffer uploads so far.
    int uploadCount() const { return plot().uploadCount(); }
    const PlotRenderer& plot() const;

    // ViewTarget
    CameraRecord& camera() override { return BasicOpenGLView::camera(); }
    const Point3& origin() const override { return BasicOpenGLView::origin(); }
    void updateProjection() override { BasicOpenGLView::updateProjection(); }
    float yRotation() const override { return BasicOpenGLView::yRotation(); }
    void setYRotation(float degrees) override { BasicOpenGLView::setYRotation(degrees); }
    float lightHeight() const override { return plot().lightHeight(); }
    void setLightHeight(float height) override { mutablePlot().setLightHeight(height); }
    void setNeedsDisplay() override { BasicOpenGLView::setNeedsDisplay(); }

protected:
    void prepareOpenGL() override;
    void contextAboutToBeDestroyed() override;

private:
    PlotRenderer& mutablePlot();
    void uploadPending();

    // What was handed over while no context existed (or survived a lost one).
    struct Pending {
        std::optional<std::vector<float>> data;
        std::optional<std::vector<SurfaceRange>> ranges;
        // The labels are made again from labelStrings_.
        bool labels = false;
    };
    Pending pending_;
    // The strings of the labels shown, kept to make the labels again in a new context.
    QStringList labelStrings_;
};

} // namespace sorvane
