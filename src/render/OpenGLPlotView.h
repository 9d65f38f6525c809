#pragma once

#include "render/BasicOpenGLView.h"
#include "render/OffscreenPlot.h"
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

    // The numbers, titles and legend of the plot; a new one shows the whole 2-D range again.
    void setAnnotation(const PlotAnnotation& annotation);
    void setGridShown(bool shown);
    bool gridShown() const { return plot().gridShown(); }
    const VisibleRange& visibleRange() const { return plot().visibleRange(); }
    void setVisibleRange(const VisibleRange& range);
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
    PlotRenderer& mutablePlot();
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
    // The strings of the labels shown, kept to make the labels again in a new context.
    QStringList labelStrings_;
    ViewControls* controls_ = nullptr;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPointF lastPos_;
    QString hoverText_;
    QLabel* emptyMessage_ = nullptr;
};

} // namespace sorvane
