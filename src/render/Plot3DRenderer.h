#pragma once

#include "render/DecorationSettings.h"
#include "render/LabelTextures.h"
#include "render/PlotRenderer.h"
#include "render/PlotVertexBuffer.h"
#include "render/SurfaceDecorations3D.h"
#include "render/SurfaceLightingProgram.h"

#include <memory>

namespace sorvane {

// Draws a 3-D plot: each dependent variable's surface over the two independent variables, lit
// and translucent, seen through the camera, with the axes, numbers, titles and legend around it.
class Plot3DRenderer : public PlotRenderer {
public:
    Plot3DRenderer() = default;
    ~Plot3DRenderer() override;

    void prepareOpenGL() override;
    void updateModelView() override;
    void drawObjects() override;

    uint32_t dimensions() const override { return 3; }
    // The vertices are a normal and a point each (6 floats), three a triangle.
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

    float lightHeight() const { return lightHeight_; }
    void setLightHeight(float height) { lightHeight_ = height; }

    // How the surfaces are lit: by the lighting program where the driver builds it (the
    // fixed-function pipeline otherwise), or always by the fixed-function pipeline. Both draw the
    // same picture; the program is much cheaper for software renderers.
    enum class SurfaceLighting { Program, FixedFunction };
    void setSurfaceLighting(SurfaceLighting lighting) { surfaceLighting_ = lighting; }
    SurfaceLighting surfaceLighting() const { return surfaceLighting_; }
    // The path the next frame takes (the owner's context current).
    SurfaceLighting surfaceLightingInUse();

    // On: a frame draws its surfaces alone and keeps where its axes, numbers, titles and legend
    // would have gone (projectedDecorations), so that they can be drawn as vectors.
    void setDecorationsProjectedOnly(bool on) { decorationsProjectedOnly_ = on; }
    const ProjectedDecorations& projectedDecorations() const { return projected_; }

private:
    void drawSurfaces();
    // The lighting program, built on first need in the current context; null when refused.
    SurfaceLightingProgram* lightingProgram();

    PlotVertexBuffer buffer_;
    std::vector<PlotColor> colors_;
    LabelTextures labels_;
    float lightHeight_ = 0.0f;
    SurfaceLighting surfaceLighting_ = SurfaceLighting::Program;
    std::unique_ptr<SurfaceLightingProgram> lightingProgram_;
    // Whether building the program was tried in this context (a refusal is logged once).
    bool lightingProgramTried_ = false;

    DecorationSettings settings_;
    SurfaceDecorations3D decorations_;
    bool decorationsProjectedOnly_ = false;
    ProjectedDecorations projected_;
};

} // namespace sorvane
