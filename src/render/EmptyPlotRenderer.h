#pragma once

#include "render/PlotRenderer.h"

namespace sorvane {

// The renderer of a plot with no dimensions to draw: every frame is the cleared background, and
// it holds no data and no GL objects.
class EmptyPlotRenderer : public PlotRenderer {
public:
    void prepareOpenGL() override;

    uint32_t dimensions() const override { return 0; }
    void setSurfaces(const float*, uint32_t, std::optional<std::vector<SurfaceRange>>) override {}
    const std::optional<std::vector<SurfaceRange>>& ranges() const override { return none_; }
    std::vector<float> readBackVertexData() const override { return {}; }
    uint32_t bufferName() const override { return 0; }
    void setLabels(const QStringList&) override {}
    const LabelTextures& labels() const override { return noLabels_; }
    void setColors(std::vector<PlotColor>) override {}
    void setAnnotation(const PlotAnnotation&) override {}
    void setDecorationsShown(bool) override {}
    void setBackground(PlotBackground) override {}
    void releaseResources() override {}

private:
    static inline const std::optional<std::vector<SurfaceRange>> none_{};
    static inline const LabelTextures noLabels_{};
};

} // namespace sorvane
