#pragma once

#include "render/ViewGestures.h"
#include "results/PlotAnnotation.h"
#include "results/SurfaceRange.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <span>
#include <vector>

namespace sorvane {

// One tick of a 2-D axis: where it sits along the axis (image pixels) and its number.
struct TickPlacement {
    double pixel = 0.0;
    QString text;
};

// The points of one curve: 3 floats a vertex, of which x and y are drawn.
struct CurvePoints {
    std::span<const float> vertices;

    size_t size() const { return vertices.size() / 3; }
    double x(size_t j) const { return vertices[j * 3]; }
    double y(size_t j) const { return vertices[j * 3 + 1]; }
};

// The curves of a 2-D plot as the geometry gives them: 3 floats a vertex, one range per curve.
struct CurveData {
    std::span<const float> vertices;
    std::span<const SurfaceRange> ranges;

    // Curve c's points: its range, cut where the vertices end.
    CurvePoints curve(size_t c) const;
};

// Where everything of a 2-D plot goes in an image of a given size (pixels, row 0 at the top): the
// axes' box with the tick numbers and titles outside it, the visible part of the data inside it
// with a small margin, and the legend in a corner of the box the curves leave free (above the box
// when none is).
struct PlotFrame2D {
    bool valid = false;
    QSize size;
    QRectF box;  // the axes: its left and bottom edges are drawn
    QRectF data; // where the visible range lies
    VisibleRange range;
    std::vector<TickPlacement> xTicks;
    std::vector<TickPlacement> yTicks;
    QString xTitle; // as shown: the whole name, its last path component or an elided one
    QString yTitle;
    QString xFullTitle;
    QString yFullTitle;
    QRectF xTitleRect;
    QRectF yTitleRect; // the rotated title's bounds
    std::vector<LegendEntry> legend;
    QRectF legendRect;
    bool legendInsideBox = false;

    // Normalised data coordinates to image pixels and back, through the visible range.
    QPointF pixelOf(double x, double y) const;
    QPointF dataOf(QPointF pixel) const;
};

// The size of a legend box for these entries.
QSizeF legendBoxSize(const std::vector<LegendEntry>& legend);

// The layout for an image of `size`; an annotation that is not present gives an invalid frame.
PlotFrame2D layoutPlotFrame2D(QSize size, const PlotAnnotation& annotation,
                              const VisibleRange& range, CurveData curves);

// The data point nearest an image position among the curves, within maxPixels; -1 when none.
struct NearestPoint {
    int curve = -1;
    int index = -1; // the point's number along its curve
    double x = 0.0; // its normalised coordinates
    double y = 0.0;
};
NearestPoint nearestCurvePoint(const PlotFrame2D& frame, CurveData curves, QPointF pixel,
                               double maxPixels);

} // namespace sorvane
