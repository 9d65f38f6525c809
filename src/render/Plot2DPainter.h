#pragma once

#include "render/PlotFonts.h"
#include "render/PlotFrame2D.h"

#include <span>

class QPainter;

namespace sorvane {

// Paints the parts of a 2-D plot laid out by a PlotFrame2D. The window and the offscreen image
// paint the grid and the labels into images around the curves they draw with GL; the vector
// exports paint everything, curves included, so that text stays text and curves stay paths.

// Faint lines at the ticks, inside the box.
void paintGrid(QPainter& painter, const PlotFrame2D& frame,
               const PlotPalette& palette = plotPalette(PlotBackground::Black));
// The axes, tick marks, tick numbers, axis titles and the legend.
void paintLabels(QPainter& painter, const PlotFrame2D& frame,
                 const PlotPalette& palette = plotPalette(PlotBackground::Black));
// One path per curve in its colour, clipped to the box.
void paintCurves(QPainter& painter, const PlotFrame2D& frame, CurveData curves,
                 std::span<const PlotColor> colors);
// A legend box at `rect`: each entry's colour as a short line, then its text.
void paintLegend(QPainter& painter, const std::vector<LegendEntry>& legend, const QRectF& rect,
                 const PlotPalette& palette = plotPalette(PlotBackground::Black));
// The whole picture on the palette's background.
void paintPlot2D(QPainter& painter, const PlotFrame2D& frame, CurveData curves,
                 std::span<const PlotColor> colors, bool gridShown,
                 const PlotPalette& palette = plotPalette(PlotBackground::Black));

} // namespace sorvane
