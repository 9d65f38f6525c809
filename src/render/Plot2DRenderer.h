#pragma once

#include "render/DecorationSettings.h"
#include "render/LabelTextures.h"
#include "render/OverlayTexture.h"
#include "render/PlotFrame2D.h"
#include "render/PlotRenderer.h"
#include "render/PlotVertexBuffer.h"

namespace sorvane {

// Draws a 2-D plot: each dependent variable's curve as a coloured line strip over the
// independent variable, with the numbered axes, titles, grid and legend laid out by a
// PlotFrame2D and painted into overlays once per plot and size.
class Plot2DRenderer : public PlotRenderer {
public:
    Plot2DRenderer() = default;
    ~Plot2DRenderer() override;

    void prepareOpenGL() override;
    void drawObjects() override;

    uint32_t dimensions() const override { return 2; }
    // The vertices are 3 floats each, of which x and y are drawn.
    void setSurfaces(const float* data, uint32_t size,
                     std::optional<std::vector<SurfaceRange>> ranges) override;
    const std::optional<std::vector<SurfaceRange>>& ranges() const override {
        return buffer_.ranges();
    }
    std::vector<float> readBackVertexData() const override { return buffer_.readBack(); }
    uint32_t bufferName() const override { return buffer_.name(); }
    void setLabels(const QStringList& labels) override { labels_.set(labels); }
    const LabelTextures& labels() const override { return labels_; }
    void setColors(std::vector<PlotColor> colors) override { colors_ = std::move(colors); }
    void setAnnotation(const PlotAnnotation& annotation) override {
        settings_.setAnnotation(annotation);
    }
    void setDecorationsShown(bool shown) override { settings_.setShown(shown); }
    void setBackground(PlotBackground background) override { settings_.setBackground(background); }
    void releaseResources() override;

    // The faint grid at the ticks (on unless hidden).
    void setGridShown(bool shown) { settings_.change(gridShown_, shown); }
    // The part of the data square shown.
    void setVisibleRange(const VisibleRange& range) { settings_.change(visibleRange_, range); }
    // The layout of the last frame (invalid before one, or without an annotation).
    const PlotFrame2D& frame() const { return frame_; }
    // The curves as uploaded, for what the layout and the pointer need to know of them.
    CurveData curves() const { return {curveData_, ranges() ? *ranges() : noRanges_}; }

private:
    void drawBare();
    void drawAnnotated();
    // Each dependent variable's line strip, in its colour.
    void drawCurves();
    void buildDecorations(int width, int height);

    PlotVertexBuffer buffer_;
    std::vector<PlotColor> colors_;
    LabelTextures labels_;
    // The grid and the visible range are part of what the overlays are made from.
    DecorationSettings settings_;
    bool gridShown_ = true;
    VisibleRange visibleRange_;
    // The curves are few points; the layout and the pointer read them on the CPU side.
    std::vector<float> curveData_;
    static inline const std::vector<SurfaceRange> noRanges_{};
    PlotFrame2D frame_;
    OverlayTexture gridOverlay_;
    OverlayTexture labelOverlay_;
};

} // namespace sorvane
