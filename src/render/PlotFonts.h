#pragma once

#include "render/TextureString.h"

#include <QColor>
#include <QFont>

namespace sorvane {

// The axis titles: "Lucida Grande" at 13 points, or the system's sans-serif face where it is
// missing, in green.
TextAttributes labelAttributes();
// Tick numbers and legend labels: the same face, a little smaller.
QFont tickFont();
// The colour of tick numbers, tick marks and legend labels: light grey, readable on black.
QColor tickColor();
// The axes' colour.
QColor axisColor();
// The 2-D grid's colour: faint, so the curves stay in front.
QColor gridColor();

// What a plot is drawn on: black in the window; white for a picture going on paper.
enum class PlotBackground { Black, White };

// The colours of a plot's background, numbers, titles, axes, grid and legend frame, chosen to
// read on that background (on black: the colours above).
struct PlotPalette {
    QColor background;
    QColor text;
    QColor title;
    QColor axis;
    QColor grid;
    QColor legendFrame;
};
PlotPalette plotPalette(PlotBackground background);

} // namespace sorvane
