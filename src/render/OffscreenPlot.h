#pragma once

#include "render/CameraRecord.h"
#include "render/PlotFonts.h"
#include "render/SurfaceDecorations3D.h"
#include "render/ViewGestures.h"
#include "render/ViewMath.h"
#include "results/PlotAnnotation.h"
#include "results/SurfaceRange.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvane {

// Everything a plot frame is drawn from, for rendering without a window.
struct PlotInputs {
    uint32_t dimensions = 0;
    std::vector<float> data;
    // Absent: nothing to draw (a black frame).
    std::optional<std::vector<SurfaceRange>> ranges;
    std::vector<PlotColor> colors;
    QStringList labels;
    CameraRecord camera = standardCamera();
    float yRotation = 0.0f; // degrees about the vertical axis
    float lightHeight = 1.0f;
    PlotAnnotation annotation; // numbers, titles and legend; none draws the bare plot
    bool gridShown = true;
    VisibleRange visibleRange;
    bool decorationsShown = true;
    PlotBackground background = PlotBackground::Black;
};

// The default inputs: the standard camera, no rotation, light height 1, nothing to draw.
PlotInputs defaultPlotInputs();

// Draws one frame of the plot at size into an image, in a context of its own (an offscreen
// surface and a framebuffer object). On failure, returns a null image and sets error.
QImage renderPlotImage(const PlotInputs& inputs, QSize size, QString* error = nullptr);

// A 3-D frame's surfaces alone, with where its axes, numbers, titles and legend go, for a
// picture that draws those as vectors and text over the surfaces.
struct SurfaceFrame {
    QImage image; // null on failure
    ProjectedDecorations decorations;
};
SurfaceFrame renderSurfaceFrame(const PlotInputs& inputs, QSize size, QString* error = nullptr);

} // namespace sorvane
