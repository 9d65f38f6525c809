#pragma once

#include "render/BasicRenderer.h"
#include "render/LabelAtlas.h"
#include "render/OverlayTexture.h"
#include "render/PlotFonts.h"
#include "render/PlotFrame2D.h"
#include "render/SurfaceLightingProgram.h"
#include "render/TextureString.h"
#include "results/PlotAnnotation.h"
#include "results/SurfaceRange.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

// A 3-D frame's axes, tick marks, numbers, titles and legend as they fell in the picture
// (pixels, row 0 at the top), for drawing them again as vectors and text.
struct ProjectedDecorations {
    std::vector<QLineF> axes;
    std::vector<QLineF> ticks;
    std::vector<PlacedLabel> labels;
    std::vector<QFont> labelFonts; // one per label
    std::vector<QColor> labelColors;
    QRectF legendRect; // empty without a legend
};

// Draws a plot: coloured curves in 2-D or lit translucent surfaces in 3-D, with axes and labels.
// It owns one static vertex buffer and the label textures; every call that creates, draws or
// deletes them expects the owner's context to be current.
class PlotRenderer : public BasicRenderer {
public:
    PlotRenderer() = default;
    ~PlotRenderer() override;

    void prepareOpenGL() override;
    void updateModelView() override;
    void drawObjects() override;

    // Replaces the vertex buffer: size floats copied from data once; no ranges clears the plot
    // without reading data.
    void setSurfaces(const float* data, uint32_t size,
                     std::optional<std::vector<SurfaceRange>> ranges);
    void setLabels(const QStringList& labels);
    const std::vector<std::unique_ptr<TextureString>>& labels() const { return textures_; }
    const std::optional<std::vector<SurfaceRange>>& ranges() const { return ranges_; }
    const std::vector<PlotColor>& colors() const { return colors_; }
    void setColors(std::vector<PlotColor> colors) { colors_ = std::move(colors); }
    uint32_t dimensions() const { return dimensions_; }
    void setDimensions(uint32_t dimensions) { dimensions_ = dimensions; }
    float lightHeight() const { return lightHeight_; }
    void setLightHeight(float height) { lightHeight_ = height; }

    // The axes' numbers and titles and the legend; without one the plot is drawn bare, with the
    // single axis label of old.
    void setAnnotation(const PlotAnnotation& annotation);
    const PlotAnnotation& annotation() const { return annotation_; }
    // The faint 2-D grid at the ticks (on unless hidden).
    void setGridShown(bool shown);
    bool gridShown() const { return gridShown_; }
    // The part of the 2-D data square shown.
    void setVisibleRange(const VisibleRange& range);
    const VisibleRange& visibleRange() const { return visibleRange_; }
    // Off: the annotated layout without its numbers, titles, grid and legend (for comparisons).
    void setDecorationsShown(bool shown);
    // What the plot is drawn on, and the colours of its text and axes that read on it.
    void setBackground(PlotBackground background);
    PlotBackground background() const { return background_; }
    // On: a 3-D frame draws its surfaces alone and keeps where its axes, numbers, titles and
    // legend would have gone (projectedDecorations), so that they can be drawn as vectors.
    void setDecorationsProjectedOnly(bool on) { decorationsProjectedOnly_ = on; }
    const ProjectedDecorations& projectedDecorations() const { return projected_; }
    // The 2-D layout of the last frame (invalid before one, or without an annotation).
    const PlotFrame2D& frame2D() const { return frame2D_; }
    // The 2-D curves as uploaded, for what the layout and the pointer need to know of them.
    CurveData curves2D() const { return {curveData_, ranges_ ? *ranges_ : noRanges_}; }
    // How often the numbers, titles and legend were made: on a new plot or size, never for a
    // camera, light or rotation change.
    int decorationBuilds() const { return decorationBuilds_; }

    // How the 3-D surfaces are lit: by the lighting program where the driver builds it (the
    // fixed-function pipeline otherwise), or always by the fixed-function pipeline. Both draw the
    // same picture; the program is much cheaper for software renderers.
    enum class SurfaceLighting { Program, FixedFunction };
    void setSurfaceLighting(SurfaceLighting lighting);
    SurfaceLighting surfaceLighting() const { return surfaceLighting_; }
    // The path the next 3-D frame takes (the owner's context current).
    SurfaceLighting surfaceLightingInUse();

    // The uploaded floats, read back from the buffer.
    std::vector<float> readBackVertexData() const;
    // Deletes the vertex buffer, the label textures and the lighting program (the owner's context
    // current).
    void releaseResources();

    // Buffer uploads since creation: redraws and camera changes must never add to it.
    int uploadCount() const { return uploadCount_; }
    uint32_t bufferName() const { return ident_; }

    // Drawing pieces, each for one frame kind.
    void drawObjects2();
    // Each dependent variable's line strip, in its colour.
    void drawCurves2();
    void drawLabel2();
    void drawObjects3();
    void drawAxes3();
    void drawLabels3();
    void drawTicks3();

private:
    void buildDecorations2(int width, int height);
    void buildDecorations3();
    void drawLegend3(const std::vector<QRectF>& labels);
    QPointF legendCorner3(const std::vector<QRectF>& labels) const;
    void projectDecorations3();
    void drawAnnotated2();
    void deleteBuffer();
    // The lighting program, built on first need in the current context; null when refused.
    SurfaceLightingProgram* lightingProgram();
    // The part of range k that lies inside the buffer for vertices of the given width.
    SurfaceRange clampedRange(const SurfaceRange& range, uint32_t floatsPerVertex) const;

    uint32_t ident_ = 0;
    uint32_t size_ = 0;
    std::optional<std::vector<SurfaceRange>> ranges_;
    std::vector<PlotColor> colors_;
    float lightHeight_ = 0.0f;
    std::vector<std::unique_ptr<TextureString>> textures_;
    uint32_t dimensions_ = 0;
    int uploadCount_ = 0;
    SurfaceLighting surfaceLighting_ = SurfaceLighting::Program;
    std::unique_ptr<SurfaceLightingProgram> lightingProgram_;
    // Whether building the program was tried in this context (a refusal is logged once).
    bool lightingProgramTried_ = false;

    PlotAnnotation annotation_;
    bool gridShown_ = true;
    bool decorationsShown_ = true;
    VisibleRange visibleRange_;
    std::vector<float> curveData_;
    static inline const std::vector<SurfaceRange> noRanges_{};
    PlotFrame2D frame2D_;
    bool decorations2Dirty_ = true;
    OverlayTexture gridOverlay_;
    OverlayTexture labelOverlay_;
    bool decorations3Dirty_ = true;
    // The names of the horizontal and depth axes, drawn before the surfaces as the axis labels
    // always are (a surface in front covers them); the numbers and the value axis's title in
    // atlas3_ come after the surfaces and stay readable.
    LabelAtlas axisTitles3_;
    LabelAtlas atlas3_;
    OverlayTexture legend3_;
    // Tick marks of the 3-D axes, pairs of points (x, y, z).
    std::vector<float> tickLines3_;
    int decorationBuilds_ = 0;
    PlotBackground background_ = PlotBackground::Black;
    bool decorationsProjectedOnly_ = false;
    ProjectedDecorations projected_;
};

} // namespace sorvane
