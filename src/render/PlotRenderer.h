#pragma once

#include "render/BasicRenderer.h"
#include "render/LabelTextures.h"
#include "render/PlotFonts.h"
#include "results/PlotAnnotation.h"
#include "results/SurfaceRange.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// What the window's view, the offscreen picture and the exports ask of a plot's renderer,
// whatever its dimensions: the plot (vertices, labels, colours, numbers and titles, background)
// and a frame through the drawing cycle. Each dimension has its own renderer; the host picks it
// by the plot's dimensions. Every call that creates, draws or deletes GL objects expects the
// host's context to be current.
class PlotRenderer : public BasicRenderer {
public:
    // 2 for curves, 3 for surfaces, 0 for a renderer that draws nothing.
    virtual uint32_t dimensions() const = 0;

    // Replaces the vertex buffer: size floats copied from data once, laid out for this renderer's
    // dimensions; no ranges clears the plot without reading data.
    virtual void setSurfaces(const float* data, uint32_t size,
                             std::optional<std::vector<SurfaceRange>> ranges) = 0;
    virtual const std::optional<std::vector<SurfaceRange>>& ranges() const = 0;
    // The uploaded floats, read back from the buffer.
    virtual std::vector<float> readBackVertexData() const = 0;
    virtual uint32_t bufferName() const = 0;

    // The axis labels of a plot without an annotation.
    virtual void setLabels(const QStringList& labels) = 0;
    virtual const LabelTextures& labels() const = 0;
    virtual void setColors(std::vector<PlotColor> colors) = 0;
    // The axes' numbers and titles and the legend; without one the plot is drawn bare, with the
    // single axis label of old.
    virtual void setAnnotation(const PlotAnnotation& annotation) = 0;
    // Off: the annotated layout without its numbers, titles, grid and legend (for comparisons).
    virtual void setDecorationsShown(bool shown) = 0;
    // What the plot is drawn on, and the colours of its text and axes that read on it.
    virtual void setBackground(PlotBackground background) = 0;

    // Deletes the buffer, the textures and programs (the host's context current).
    virtual void releaseResources() = 0;
};

} // namespace sorvane
