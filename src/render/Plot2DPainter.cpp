/*
 * Paints a laid-out 2-D plot through QPainter: background, grid, curves, then axes, ticks, titles
 * and legend. paintPlot2D calls the steps in that order, so that the axes and the text lie over
 * the curves. The positions come from the PlotFrame2D, in pixels with y growing downwards. The
 * part painters save the painter's state and restore it, so each can also be called alone.
 */
#include "render/Plot2DPainter.h"

#include "render/PlotFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace sorvane {

namespace {

constexpr double kTickLength = 5.0;
constexpr double kGap = 4.0;
constexpr double kSwatch = 18.0;

QColor colorOf(const PlotColor& c) {
    return QColor::fromRgbF(c.red, c.green, c.blue);
}

} // namespace

void paintLegend(QPainter& painter, const std::vector<LegendEntry>& legend, const QRectF& rect,
                 const PlotPalette& palette) {
    // Without entries or room not even the frame is drawn.
    if (legend.empty() || rect.isEmpty())
        return;
    painter.save();
    painter.setFont(tickFont());
    const QFontMetricsF metrics(tickFont());
    painter.setPen(QPen(palette.legendFrame, 1.0));
    painter.setBrush(palette.background);
    painter.drawRect(rect);
    painter.setBrush(Qt::NoBrush);
    // Rows follow the font: a text height of 14 puts them 16 apart, the first one centred 12 below
    // the top of the box (4 + 8).
    const double line = metrics.height() + 2.0;
    double y = rect.top() + kGap;
    for (const LegendEntry& entry : legend) {
        const double middle = y + line * 0.5;
        const double left = rect.left() + kGap;
        // The flat cap keeps the 3-wide line exactly kSwatch long; a square or round one would
        // lengthen it at both ends.
        painter.setPen(QPen(colorOf(entry.color), 3.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(left, middle), QPointF(left + kSwatch, middle));
        painter.setPen(palette.text);
        // The text starts 26 from the box's left edge: gap 4, swatch 18, gap 4.
        painter.drawText(QRectF(left + kSwatch + kGap, y, rect.right() - left, line),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.text());
        y += line;
    }
    painter.restore();
}

void paintGrid(QPainter& painter, const PlotFrame2D& frame, const PlotPalette& palette) {
    painter.save();
    painter.setPen(QPen(palette.grid, 1.0));
    for (const TickPlacement& t : frame.xTicks)
        painter.drawLine(QPointF(t.pixel, frame.box.top()), QPointF(t.pixel, frame.box.bottom()));
    for (const TickPlacement& t : frame.yTicks)
        painter.drawLine(QPointF(frame.box.left(), t.pixel), QPointF(frame.box.right(), t.pixel));
    painter.restore();
}

void paintLabels(QPainter& painter, const PlotFrame2D& frame, const PlotPalette& palette) {
    painter.save();
    const QRectF& box = frame.box;
    painter.setPen(QPen(palette.axis, 2.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(box.left(), box.top()), QPointF(box.left(), box.bottom()));
    painter.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));

    const QFont font = tickFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(QPen(palette.text, 1.0));
    for (const TickPlacement& t : frame.xTicks) {
        // The axis pen is 2 wide and reaches 1 below the box's bottom, so the tick starts where
        // the axis ends.
        painter.drawLine(QPointF(t.pixel, box.bottom() + 1.0),
                         QPointF(t.pixel, box.bottom() + kTickLength));
        const double width = metrics.horizontalAdvance(t.text);
        // Centres the number on its tick with 1 to spare on each side: a text 20 wide at pixel 100
        // gets a rectangle from 89 to 111.
        painter.drawText(QRectF(t.pixel - width * 0.5 - 1.0, box.bottom() + kTickLength + kGap,
                                width + 2.0, metrics.height()),
                         Qt::AlignCenter, t.text);
    }
    for (const TickPlacement& t : frame.yTicks) {
        painter.drawLine(QPointF(box.left() - kTickLength, t.pixel),
                         QPointF(box.left() - 1.0, t.pixel));
        const double width = metrics.horizontalAdvance(t.text);
        // The width cancels out at the right edge, so numbers of any length end 9 left of the axis
        // (tick 5 and gap 4).
        painter.drawText(QRectF(box.left() - kTickLength - kGap - width - 1.0,
                                t.pixel - metrics.height() * 0.5, width + 1.0, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, t.text);
    }

    const TextAttributes title = labelAttributes();
    painter.setFont(title.font);
    painter.setPen(palette.title);
    painter.drawText(frame.xTitleRect, Qt::AlignCenter, frame.xTitle);
    // The origin moves to the rectangle's lower-left corner and turns a quarter counterclockwise,
    // so the painter's x runs up the window and its y to the right. Width and height therefore
    // change places below: a rectangle 20 wide and 200 high is written into as 200 by 20.
    painter.translate(frame.yTitleRect.left(), frame.yTitleRect.bottom());
    painter.rotate(-90.0);
    painter.drawText(QRectF(0, 0, frame.yTitleRect.height(), frame.yTitleRect.width()),
                     Qt::AlignCenter, frame.yTitle);
    painter.resetTransform();
    painter.restore();
    // Comes after the restore, so that the legend is not painted with the turned coordinates of
    // the y title.
    paintLegend(painter, frame.legend, frame.legendRect, palette);
}

void paintCurves(QPainter& painter, const PlotFrame2D& frame, CurveData curves,
                 std::span<const PlotColor> colors) {
    painter.save();
    // Takes 2 off at the left and bottom, where the axes run, and nothing at the top and right: a
    // box from 50 to 400 across and 20 to 300 down clips to 52 to 400 and 20 to 298.
    painter.setClipRect(frame.box.adjusted(2.0, 0.0, 0.0, -2.0));
    painter.setBrush(Qt::NoBrush);
    // Curves and colours pair up by index, and a curve without a colour is left out: three ranges
    // with two colours draw two curves.
    for (size_t c = 0; c < curves.ranges.size() && c < colors.size(); ++c) {
        const CurvePoints points = curves.curve(c);
        QPainterPath path;
        for (size_t j = 0; j < points.size(); ++j) {
            const QPointF p = frame.pixelOf(points.x(j), points.y(j));
            // The first point only starts the path, so no line leads in from the origin; a curve
            // without points leaves the path empty.
            if (j == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter.setPen(QPen(colorOf(colors[c]), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.restore();
}

void paintPlot2D(QPainter& painter, const PlotFrame2D& frame, CurveData curves,
                 std::span<const PlotColor> colors, bool gridShown, const PlotPalette& palette) {
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(frame.size)), palette.background);
    painter.setRenderHint(QPainter::Antialiasing);
    if (gridShown)
        paintGrid(painter, frame, palette);
    paintCurves(painter, frame, curves, colors);
    paintLabels(painter, frame, palette);
}

} // namespace sorvane
