/*
 * Works out where the parts of a 2-D plot go in an image, and converts between data coordinates
 * and pixels. The layout runs from the outside in: text sizes give the margins, the margins give
 * the axes' box, and the box gives the data area, ticks and titles. The legend is tried in the
 * corners of that finished box, and a second layout with a higher top margin follows if none is
 * free. Both pixelOf() and the ticks map the visible range onto the same data area, which keeps
 * curves and numbers in line.
 */
#include "render/PlotFrame2D.h"

#include "render/PlotFonts.h"
#include "results/AxisTicks.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sorvane {

namespace {

constexpr double kPad = 8.0;
constexpr double kTickLength = 5.0;
constexpr double kGap = 4.0;
constexpr double kDataInset = 8.0;      // keeps curves at the range's edge clear of the axes
constexpr double kCurveClearance = 4.0; // half the curve width and its smoothing, and a little
constexpr double kSwatch = 18.0;

// Built once per layout and handed down, so the margins, tick thinning and legend are measured
// with the same metrics.
struct Fonts {
    QFontMetricsF tick{tickFont()};
    QFontMetricsF title{labelAttributes().font};
};

// Ticks of one axis over the visible part, placed along [from, to] in pixels.
std::vector<TickPlacement> placeTicks(const AxisScale& axis, double nMin, double nMax, double from,
                                      double to) {
    std::vector<TickPlacement> placed;
    const AxisTicks ticks = niceTicks(axis.valueAt(nMin), axis.valueAt(nMax));
    for (size_t k = 0; k < ticks.values.size(); ++k) {
        const double n = axis.coordinateOf(ticks.values[k]);
        // The tick's fraction of the visible part: with 0.25 to 0.75 visible, a tick at 0.5 gives
        // 0.5 and lands at pixel 200 between 100 and 300. A range of no width would divide by
        // zero, so its ticks go to the middle.
        const double f = nMax == nMin ? 0.5 : (n - nMin) / (nMax - nMin);
        placed.push_back({from + f * (to - from), ticks.texts[k]});
    }
    return placed;
}

// Drops every other tick until the numbers, each `extent` long plus a gap, no longer touch.
void thinTicks(std::vector<TickPlacement>& ticks,
               const std::function<double(const QString&)>& extent) {
    // Numbers are centred on their ticks, so two neighbours need half of each extent plus the gap:
    // extents of 30 and 40 need 39 pixels. The distance is absolute because the value axis runs
    // towards smaller pixel rows.
    const auto crowded = [&] {
        for (size_t k = 1; k < ticks.size(); ++k) {
            const double room = std::abs(ticks[k].pixel - ticks[k - 1].pixel);
            if (room < 0.5 * (extent(ticks[k].text) + extent(ticks[k - 1].text)) + kGap)
                return true;
        }
        return false;
    };
    // Keeping the even positions always keeps the first tick and leaves the rest evenly thinned: 9
    // become 5, then 3, then 2. The list shrinks on every pass, so the loop ends.
    while (ticks.size() > 2 && crowded()) {
        std::vector<TickPlacement> kept;
        for (size_t k = 0; k < ticks.size(); k += 2)
            kept.push_back(ticks[k]);
        ticks = std::move(kept);
    }
    // Halving stops at two; if even these collide, the first one stays alone.
    if (ticks.size() == 2 && crowded())
        ticks.pop_back();
}

// The whole title when it fits, else its last path component, else that elided.
QString fittedTitle(const AxisScale& axis, const QFontMetricsF& metrics, double room) {
    if (metrics.horizontalAdvance(axis.title) <= room)
        return axis.title;
    return metrics.elidedText(axis.lastPart, Qt::ElideRight, std::max(0.0, room));
}

// Whether the segment from a to b passes through the rectangle (Liang–Barsky clipping).
bool segmentTouches(QPointF a, QPointF b, const QRectF& r) {
    // t0 to t1 is the part of the segment still inside the edges tested so far; it starts as the
    // whole segment and can only shrink.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // One entry per edge, in the order left, right, top, bottom. For a = (0, 5), b = (10, 5) and a
    // rectangle from 4 to 6 both ways, the left edge gives t0 = 0.4 and the right edge t1 = 0.6,
    // so the segment touches.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge and is either wholly outside it or not limited by
        // it. Two equal points make all four entries zero, which leaves a plain point-in-rectangle
        // test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, a positive one that it leaves;
        // once the entry lies behind the exit, nothing is left inside.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

bool curvesTouch(const PlotFrame2D& frame, CurveData curves, const QRectF& area) {
    for (size_t c = 0; c < curves.ranges.size(); ++c) {
        const CurvePoints points = curves.curve(c);
        QPointF previous;
        for (size_t j = 0; j < points.size(); ++j) {
            const QPointF p = frame.pixelOf(points.x(j), points.y(j));
            // The first point is tested alone, so a curve of one point counts too. After that
            // whole segments are tested, since a long one can cross the area with no point in it.
            if (j == 0 ? area.contains(p) : segmentTouches(previous, p, area))
                return true;
            previous = p;
        }
    }
    return false;
}

// Padding all round, then one line per entry with the swatch, a gap and the text. Three entries at
// a font height of 14 need 8 + 3 × 16 = 56 pixels.
QSizeF legendSize(const std::vector<LegendEntry>& legend, const Fonts& fonts) {
    double widest = 0.0;
    for (const LegendEntry& e : legend)
        widest = std::max(widest, fonts.tick.horizontalAdvance(e.text()));
    const double line = fonts.tick.height() + 2.0;
    return {kGap * 2 + kSwatch + kGap + widest,
            kGap * 2 + line * static_cast<double>(legend.size())};
}

// Everything but the legend's place, for a box whose top leaves `topExtra` more room.
PlotFrame2D layoutWithTop(QSize size, const PlotAnnotation& a, const VisibleRange& range,
                          double topExtra, const Fonts& fonts) {
    PlotFrame2D f;
    f.size = size;
    f.range = range;
    f.xFullTitle = a.horizontal.title;
    f.yFullTitle = a.value.title;
    f.legend = a.legend;
    const auto tickWidth = [&](const QString& t) { return fonts.tick.horizontalAdvance(t); };
    const auto tickHeight = [&](const QString&) { return fonts.tick.height(); };

    // The numbers' widths set the left margin, so the value ticks are worked out first on a
    // guessed height and placed again once the box is known.
    const AxisTicks valueTicks =
        niceTicks(a.value.valueAt(range.yMin), a.value.valueAt(range.yMax));
    double widest = 0.0;
    for (const QString& t : valueTicks.texts)
        widest = std::max(widest, tickWidth(t));
    // From the image's left edge inwards: padding, the rotated title (its height is its width
    // here), the widest number and the tick mark.
    const double left = kPad + fonts.title.height() + kGap + widest + kGap + kTickLength;
    const double bottom =
        kTickLength + kGap + fonts.tick.height() + kGap + fonts.title.height() + kPad;
    // The topmost number is centred on its tick and may stick out by half its height.
    const double top = kPad + fonts.tick.height() * 0.5 + topExtra;
    const AxisTicks edgeTicks =
        niceTicks(a.horizontal.valueAt(range.xMin), a.horizontal.valueAt(range.xMax));
    const double lastWidth = edgeTicks.texts.empty() ? 0.0 : tickWidth(edgeTicks.texts.back());
    // The last number is centred on its tick, which may sit at the data area's right edge, already
    // kDataInset inside the box. Only the overhang beyond that needs room: a number 40 wide adds
    // 20 − 8 = 12 pixels.
    const double right = kPad + std::max(0.0, lastWidth * 0.5 - kDataInset);
    // In a very small image the margins can exceed the size; one pixel at least keeps the box from
    // turning inside out.
    f.box = QRectF(left, top, std::max(1.0, size.width() - left - right),
                   std::max(1.0, size.height() - top - bottom));
    f.data = f.box.adjusted(kDataInset, kDataInset, -kDataInset, -kDataInset);
    // The inset takes 16 pixels off each dimension, so a box under 17 pixels gives up the inset
    // instead.
    if (f.data.width() < 1.0 || f.data.height() < 1.0)
        f.data = f.box;

    f.xTicks = placeTicks(a.horizontal, range.xMin, range.xMax, f.data.left(), f.data.right());
    // Runs from bottom to top because pixel rows grow downwards while values grow upwards.
    f.yTicks = placeTicks(a.value, range.yMin, range.yMax, f.data.bottom(), f.data.top());
    thinTicks(f.xTicks, tickWidth);
    thinTicks(f.yTicks, tickHeight);

    f.xTitle = fittedTitle(a.horizontal, fonts.title, f.box.width());
    f.yTitle = fittedTitle(a.value, fonts.title, f.box.height());
    const double xTitleWidth = fonts.title.horizontalAdvance(f.xTitle);
    f.xTitleRect = QRectF(f.box.center().x() - xTitleWidth * 0.5,
                          f.box.bottom() + kTickLength + kGap + fonts.tick.height() + kGap,
                          xTitleWidth, fonts.title.height());
    const double yTitleLength = fonts.title.horizontalAdvance(f.yTitle);
    // The title is drawn rotated, so its height becomes the rectangle's width and its length the
    // rectangle's height.
    f.yTitleRect =
        QRectF(kPad, f.box.center().y() - yTitleLength * 0.5, fonts.title.height(), yTitleLength);
    f.valid = true;
    return f;
}

} // namespace

QSizeF legendBoxSize(const std::vector<LegendEntry>& legend) {
    return legendSize(legend, Fonts());
}

// Clamps both ends so that a range can never reach past the vertices. With 30 floats there are 10
// vertices: a range at 8 of length 5 gives the last 2, and one at 12 gives an empty curve.
CurvePoints CurveData::curve(size_t c) const {
    const size_t points = vertices.size() / 3;
    const size_t first = std::min<size_t>(ranges[c].location, points);
    const size_t count = std::min<size_t>(ranges[c].length, points - first);
    return {vertices.subspan(first * 3, count * 3)};
}

// Points outside the visible range are not clamped and land outside the data area. An axis with no
// extent maps to the middle, as in placeTicks().
QPointF PlotFrame2D::pixelOf(double x, double y) const {
    const double fx = range.xMax == range.xMin ? 0.5 : (x - range.xMin) / (range.xMax - range.xMin);
    const double fy = range.yMax == range.yMin ? 0.5 : (y - range.yMin) / (range.yMax - range.yMin);
    return {data.left() + fx * data.width(), data.bottom() - fy * data.height()};
}

// Inverts pixelOf(), including the flipped rows; where the visible range has no extent, its one
// value comes back for any pixel.
QPointF PlotFrame2D::dataOf(QPointF pixel) const {
    const double fx = data.width() > 0 ? (pixel.x() - data.left()) / data.width() : 0.5;
    const double fy = data.height() > 0 ? (data.bottom() - pixel.y()) / data.height() : 0.5;
    return {range.xMin + fx * (range.xMax - range.xMin),
            range.yMin + fy * (range.yMax - range.yMin)};
}

PlotFrame2D layoutPlotFrame2D(QSize size, const PlotAnnotation& annotation,
                              const VisibleRange& range, CurveData curves) {
    if (!annotation.present || size.isEmpty())
        return {};
    const Fonts fonts;
    PlotFrame2D frame = layoutWithTop(size, annotation, range, 0.0, fonts);
    if (frame.legend.empty())
        return frame;
    const QSizeF legend = legendSize(frame.legend, fonts);
    const QRectF inner = frame.box.adjusted(kGap, kGap, -kGap, -kGap);
    // In order of preference: top right, top left, bottom right, bottom left; the first free one
    // wins.
    const QRectF corners[] = {
        QRectF(QPointF(inner.right() - legend.width(), inner.top()), legend),
        QRectF(inner.topLeft(), legend),
        QRectF(QPointF(inner.right() - legend.width(), inner.bottom() - legend.height()), legend),
        QRectF(QPointF(inner.left(), inner.bottom() - legend.height()), legend),
    };
    // A legend larger than the inner box fits no corner, so the curves need not be tested.
    if (legend.width() <= inner.width() && legend.height() <= inner.height()) {
        for (const QRectF& corner : corners) {
            const QRectF clearance = corner.adjusted(-kCurveClearance, -kCurveClearance,
                                                     kCurveClearance, kCurveClearance);
            if (!curvesTouch(frame, curves, clearance)) {
                frame.legendRect = corner;
                frame.legendInsideBox = true;
                return frame;
            }
        }
    }
    // No corner is free: the legend goes above the box, which gives up the room.
    frame = layoutWithTop(size, annotation, range, legend.height() + kGap, fonts);
    // Right-aligned with the box, but never starting left of the padding, so a wide legend keeps
    // its swatches in the image.
    frame.legendRect =
        QRectF(QPointF(std::max(kPad, frame.box.right() - legend.width()), kPad), legend);
    return frame;
}

NearestPoint nearestCurvePoint(const PlotFrame2D& frame, CurveData curves, QPointF pixel,
                               double maxPixels) {
    NearestPoint nearest;
    // Distances are compared squared, which saves the root. Because the test below is <=, a point
    // exactly maxPixels away still counts and the later of two equally near points wins.
    double best = maxPixels * maxPixels;
    for (size_t c = 0; c < curves.ranges.size(); ++c) {
        const CurvePoints points = curves.curve(c);
        for (size_t j = 0; j < points.size(); ++j) {
            const double x = points.x(j), y = points.y(j);
            const QPointF p = frame.pixelOf(x, y);
            // Points outside the axes' box, such as those beyond a zoomed range, cannot be picked.
            if (!frame.box.contains(p))
                continue;
            const double d = (p.x() - pixel.x()) * (p.x() - pixel.x()) +
                             (p.y() - pixel.y()) * (p.y() - pixel.y());
            if (d <= best) {
                best = d;
                nearest = {static_cast<int>(c), static_cast<int>(j), x, y};
            }
        }
    }
    return nearest;
}

} // namespace sorvane
