#pragma once

#include "render/BasicOpenGLView.h"
#include "render/OffscreenPlot.h"
#include "render/Plot2DRenderer.h"
#include "render/Plot3DRenderer.h"
#include "render/PlotRenderer.h"
#include "render/ViewTarget.h"

#include <QPoint>
#include <QStringList>

#include <optional>
#include <vector>

class QLabel;

namespace sorvane {

class ViewControls;

// The plot in the document window. It draws what it is given (dimensions, labels, vertex data,
// colours) with its own context; camera, light and rotation changes only redraw.
class OpenGLPlotView : public BasicOpenGLView, public ViewTarget {
    Q_OBJECT
public:
    explicit OpenGLPlotView(QWidget* parent = nullptr);
    ~OpenGLPlotView() override;

    // Which renderer draws the plot: curves for 2, surfaces for 3, nothing for any other. A
    // change of dimensions starts without vertex data, which is laid out for its dimensions; the
    // labels, colours, numbers and titles, camera and view settings stay.
    void setDimensions(uint32_t dimensions);
    uint32_t dimensions() const { return dimensions_; }
    // Copies size floats into a new static vertex buffer; no ranges clears the plot and leaves
    // data unread. Before the context exists the data wait for it.
    void setSurfaces(const float* data, uint32_t size,
                     std::optional<std::vector<SurfaceRange>> ranges);
    const std::optional<std::vector<SurfaceRange>>& ranges() const { return plot_->ranges(); }
    void setLabels(const QStringList& labels);
    const LabelTextures& labels() const { return plot_->labels(); }
    const std::vector<PlotColor>& colors() const { return colors_; }
    void setColors(std::vector<PlotColor> colors);

    // The numbers, titles and legend of the plot; a new one shows the whole 2-D range again.
    void setAnnotation(const PlotAnnotation& annotation);
    void setGridShown(bool shown);
    bool gridShown() const { return gridShown_; }
    const VisibleRange& visibleRange() const { return visibleRange_; }
    void setVisibleRange(const VisibleRange& range);
    // The 2-D layout of the last frame (invalid without a 2-D frame drawn).
    const PlotFrame2D& frame2D() const;
    // A sentence in the middle of the view saying why it is empty; an empty text hides it.
    void setEmptyMessage(const QString& message);
    QString emptyMessage() const;
    // The controls the mouse drives in 3-D (rotation, zoom, pan, reset), kept in step with the
    // window's fields and sliders; none leaves the mouse without effect in 3-D.
    void setViewControls(ViewControls* controls) { controls_ = controls; }
    // What the pointer last pointed at ("day 12: flow 3.5"), empty when nothing.
    const QString& hoverText() const { return hoverText_; }
    // Everything the picture is drawn from now, for rendering it again elsewhere (the
    // context current, to read the vertex data back).
    PlotInputs currentInputs();

    // How the 3-D surfaces are lit (the program unless a test asks for the fixed-function path).
    void setSurfaceLighting(Plot3DRenderer::SurfaceLighting lighting);

    // Who is told of uploads, rebuilt decorations and new projections, whichever renderer draws;
    // none by default. The observer outlives the view or is taken away first.
    void setRenderObserver(RenderObserver* observer);
    // The renderer drawing now.
    const PlotRenderer& plot() const { return *plot_; }

    // ViewTarget
    CameraRecord& camera() override { return BasicOpenGLView::camera(); }
    const Point3& origin() const override { return BasicOpenGLView::origin(); }
    void updateProjection() override { BasicOpenGLView::updateProjection(); }
    float yRotation() const override { return BasicOpenGLView::yRotation(); }
    void setYRotation(float degrees) override { BasicOpenGLView::setYRotation(degrees); }
    float lightHeight() const override { return lightHeight_; }
    void setLightHeight(float height) override;
    void setNeedsDisplay() override { BasicOpenGLView::setNeedsDisplay(); }

signals:
    // The pointer's values changed (empty: it left the curves).
    void hoverTextChanged(const QString& text);

protected:
    void prepareOpenGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextAboutToBeDestroyed() override;

private:
    // Makes the renderer for these dimensions and hands it the plot's settings.
    void useRendererFor(uint32_t dimensions);
    void uploadPending();
    void rotateBy(float degrees);
    void zoomBy(double notches, QPointF at);
    void panBy(QPointF delta);
    void resetView();
    void showHover(QPointF at);
    void placeEmptyMessage();

    // What was handed over while no context existed (or survived a lost one).
    struct Pending {
        std::optional<std::vector<float>> data;
        std::optional<std::vector<SurfaceRange>> ranges;
        // The labels are made again from labelStrings_.
        bool labels = false;
    };
    Pending pending_;
    // The renderer drawing now (owned by the base view), and the same as its own kind.
    PlotRenderer* plot_ = nullptr;
    Plot2DRenderer* curves_ = nullptr;
    Plot3DRenderer* surfaces_ = nullptr;
    uint32_t dimensions_ = 0;
    RenderObserver* observer_ = nullptr;
    // The plot's settings, kept for whichever renderer draws it.
    std::vector<PlotColor> colors_;
    PlotAnnotation annotation_;
    bool gridShown_ = true;
    VisibleRange visibleRange_;
    float lightHeight_ = 2.0f;
    Plot3DRenderer::SurfaceLighting surfaceLighting_ = Plot3DRenderer::SurfaceLighting::Program;
    // The strings of the labels shown, kept to make the labels again in a new context.
    QStringList labelStrings_;
    ViewControls* controls_ = nullptr;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPointF lastPos_;
    QString hoverText_;
    QLabel* emptyMessage_ = nullptr;
};

} // namespace sorvane
