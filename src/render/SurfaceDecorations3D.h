#pragma once

#include "render/LabelAtlas.h"
#include "render/OverlayTexture.h"
#include "render/PlotFonts.h"
#include "results/PlotAnnotation.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>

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

// What a 3-D frame draws around its surfaces: the three axes, their tick marks and numbers, the
// axes' titles and the legend. The texts and the legend are made once per annotation and
// background; every frame draws them with the current matrices, in the owner's context.
class SurfaceDecorations3D {
public:
    // Makes the titles, numbers, tick marks and legend of the annotation; none when it is absent
    // or hidden. True when something was made.
    bool build(const PlotAnnotation& annotation, bool shown, PlotBackground background);
    void clear();

    // The lines of the axes, in the background's axis colour.
    static void drawAxes(PlotBackground background);
    void drawTicks(PlotBackground background) const;
    // The names of the horizontal and depth axes; returns where they went. They come before the
    // surfaces, which cover them, as the axis labels always are.
    std::vector<QRectF> drawTitles() const;
    // The numbers and the value axis's title, then the legend, on top of everything, clear of
    // the titles already drawn.
    void drawNumbersAndLegend(const std::vector<QRectF>& titles, int viewWidth,
                              int viewHeight) const;
    // Where the axes, ticks, texts and legend go with the current matrices, without drawing.
    ProjectedDecorations project(const std::vector<LegendEntry>& legend, bool legendShown,
                                 int viewWidth, int viewHeight) const;

private:
    // The first corner of the view that no axis number or title takes.
    QPointF legendCorner(const std::vector<QRectF>& labels, int viewWidth, int viewHeight) const;

    LabelAtlas axisTitles_;
    // The numbers and the value axis's title, drawn after the surfaces to stay readable.
    LabelAtlas numbers_;
    OverlayTexture legend_;
    // Tick marks of the axes, pairs of points (x, y, z).
    std::vector<float> tickLines_;
};

} // namespace sorvane
