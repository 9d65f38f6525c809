/*
 * Builds the texts, tick marks and legend around a 3-D plot once, then draws them frame by frame
 * or reports where they fall. The title rectangles from drawTitles() are handed to
 * drawNumbersAndLegend(), so the numbers and then the legend can keep clear of what is already
 * placed. project() places things in the same order with the current matrices, but returns lines
 * and rectangles in picture pixels instead of drawing. Both routes pick the legend's place through
 * legendCorner().
 */
#include "render/SurfaceDecorations3D.h"

#include "render/GLHeaders.h"
#include "render/GLProjection.h"
#include "render/Plot2DPainter.h"
#include "render/PlotFrame2D.h"
#include "render/PlotGLState.h"
#include "render/ReportGLError.h"
#include "results/AxisTicks.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace sorvane {

namespace {

// How far the tick numbers sit outside their axes, in scene units.
constexpr float kTickLabelOffset = 0.16f;
constexpr float kTickMarkLength = 0.05f;

} // namespace

void SurfaceDecorations3D::clear() {
    axisTitles_.clear();
    numbers_.clear();
    legend_.clear();
    tickLines_.clear();
}

// Clears first, so an absent or hidden annotation also removes what an earlier build left, and the
// tick lines start from an empty list.
bool SurfaceDecorations3D::build(const PlotAnnotation& annotation, bool shown,
                                 PlotBackground background) {
    clear();
    if (!annotation.present || !shown)
        return false;
    const PlotPalette palette = plotPalette(background);
    const QFont font = tickFont();
    const QColor color = palette.text;
    // Titles first: a number that would cover one is left out.
    const TextAttributes title = labelAttributes();
    std::vector<AtlasLabel> axisTitles;
    std::vector<AtlasLabel> labels;
    // A last part equal to the whole title is passed on as an empty string, so the same text is
    // not given twice.
    const auto addTitle = [&](std::vector<AtlasLabel>& into, const AxisScale& axis, float x,
                              float y, float z, bool starts) {
        into.push_back({axis.title, x, y, z, title.font, palette.title, starts,
                        axis.lastPart != axis.title ? axis.lastPart : QString()});
    };
    addTitle(axisTitles, annotation.horizontal, 1.08f, 0.0f, -1.0f, true);
    if (annotation.hasDepth)
        addTitle(axisTitles, annotation.depth, -1.0f, 0.0f, 1.12f, true);
    axisTitles_.setLabels(std::move(axisTitles), palette.background);
    // The value axis's title opens the numbers' list, which puts it ahead of the tick numbers
    // within the same atlas.
    addTitle(labels, annotation.value, -1.0f, 1.15f, -1.0f, false);
    // An axis's ticks: each a short mark pointing away from the plot and a number beyond it.
    const auto addAxis = [&](const AxisScale& axis, auto pointAt, float outX, float outZ,
                             bool skipCorner) {
        const AxisTicks ticks = niceTicks(axis.low, axis.high);
        for (size_t k = 0; k < ticks.values.size(); ++k) {
            const auto c = static_cast<float>(axis.coordinateOf(ticks.values[k]));
            const auto [x, y, z] = pointAt(c);
            // Each mark adds six floats, its point on the axis and its outer end. drawTicks() and
            // project() rely on that layout. On the horizontal axis a tick at 0.5 runs from (0.5,
            // 0, -1) to (0.5, 0, -1.05), and its number sits at z = -1.16.
            tickLines_.insert(tickLines_.end(),
                              {x, y, z, x + outX * kTickMarkLength, y, z + outZ * kTickMarkLength});
            // The corner where the three axes meet has room for the other axes' numbers only.
            if (skipCorner && c == 0.0f)
                continue;
            labels.push_back({ticks.texts[k], x + outX * kTickLabelOffset, y,
                              z + outZ * kTickLabelOffset, font, color, false, QString()});
        }
    };
    struct P {
        float x, y, z;
    };
    addAxis(
        annotation.horizontal,
        [](float c) {
            return P{c, 0.0f, -1.0f};
        },
        0.0f, -1.0f, false);
    if (annotation.hasDepth)
        addAxis(
            annotation.depth,
            [](float c) {
                return P{-1.0f, 0.0f, c};
            },
            -1.0f, 0.0f, false);
    // The value axis points its marks outward along the diagonal between x and z. As 0.7071 is
    // about one over the square root of two, a mark moves 0.035 on each and is still 0.05 long,
    // like those of the other axes.
    addAxis(
        annotation.value,
        [](float c) {
            return P{-1.0f, c, -1.0f};
        },
        -0.7071f, -0.7071f, true);
    numbers_.setLabels(std::move(labels), palette.background);

    const QSizeF legendSize = legendBoxSize(annotation.legend);
    if (!annotation.legend.empty()) {
        // The image is a pixel larger each way than the rounded box, and the box is painted half a
        // pixel in. A legend of 120 by 40 gets an image of 121 by 41 and a box from 0.5 to 119.5
        // across, with its edges on pixel centres.
        QImage image(legendSize.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintLegend(painter, annotation.legend,
                    QRectF(QPointF(0.5, 0.5), legendSize - QSizeF(1, 1)), palette);
        // Painting has to be finished before the image is handed over as the overlay's content.
        painter.end();
        legend_.setImage(image);
    }
    return true;
}

void SurfaceDecorations3D::drawAxes(PlotBackground background) {
    setGLColor(plotPalette(background).axis);
    glBegin(GL_LINES);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(-1.0f, 1.0f, -1.0f);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(-1.0f, 0.0f, 1.0f);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(1.0f, 0.0f, -1.0f);
    glEnd();
    reportGLError();
}

void SurfaceDecorations3D::drawTicks(PlotBackground background) const {
    if (tickLines_.empty())
        return;
    setGLColor(plotPalette(background).axis);
    glBegin(GL_LINES);
    for (size_t k = 0; k + 2 < tickLines_.size(); k += 3)
        glVertex3f(tickLines_[k], tickLines_[k + 1], tickLines_[k + 2]);
    glEnd();
    reportGLError();
}

std::vector<QRectF> SurfaceDecorations3D::drawTitles() const {
    return axisTitles_.draw();
}

void SurfaceDecorations3D::drawNumbersAndLegend(const std::vector<QRectF>& titles, int viewWidth,
                                                int viewHeight) const {
    std::vector<QRectF> labels = numbers_.draw(titles);
    // The titles join the numbers' rectangles here, so the legend's corner is tested against both.
    labels.insert(labels.end(), titles.begin(), titles.end());
    if (legend_.isEmpty())
        return;
    const QPointF at = legendCorner(labels, viewWidth, viewHeight);
    legend_.draw(at.x(), at.y(), viewWidth, viewHeight);
}

// The corner is found with the size of the legend image made by build(), while the rectangle's
// extent comes from the entries passed in, so both must describe the same legend.
ProjectedDecorations SurfaceDecorations3D::project(const std::vector<LegendEntry>& legend,
                                                   bool legendShown, int viewWidth,
                                                   int viewHeight) const {
    ProjectedDecorations projected;
    const GLProjection projection;
    const auto projectPoint = [&](float x, float y, float z, QPointF& at) {
        const std::optional<WindowPoint> w = projection.project(x, y, z);
        if (!w || !w->inDepthRange())
            return false;
        // Window y counts up from the viewport's bottom and the picture's rows count down from the
        // top. In a viewport 600 high that starts at 0, a window y of 450 becomes row 150.
        at = QPointF(w->x - projection.viewportX(),
                     projection.viewportHeight() - (w->y - projection.viewportY()));
        return true;
    };
    // A line is kept only when both ends project within the depth range; it is dropped whole, not
    // clipped.
    const auto addLine = [&](std::vector<QLineF>& lines, const float* a, const float* b) {
        QPointF p, q;
        if (projectPoint(a[0], a[1], a[2], p) && projectPoint(b[0], b[1], b[2], q))
            lines.emplace_back(p, q);
    };
    // Three axes of two points each, six floats an axis, so axis 1 starts at index 6 and its
    // second point at 9. They match the lines of drawAxes() and must change together with them.
    const float axes[] = {-1, 0, -1, -1, 1, -1, -1, 0, -1, -1, 0, 1, -1, 0, -1, 1, 0, -1};
    for (int k = 0; k < 3; ++k)
        addLine(projected.axes, axes + 6 * k, axes + 6 * k + 3);
    for (size_t k = 0; k + 5 < tickLines_.size(); k += 6)
        addLine(projected.ticks, &tickLines_[k], &tickLines_[k + 3]);
    // The axes' names first, as the window draws them, then what must not cover them.
    std::vector<QRectF> rects;
    for (const LabelAtlas* atlas : {&axisTitles_, &numbers_}) {
        for (const PlacedLabel& label : atlas->place(rects)) {
            const AtlasLabel& source = atlas->labels()[label.index];
            // The three lists grow together, so one index finds a label, its font and its colour.
            // The rectangles gathered from the titles are then passed in when the numbers are
            // placed.
            projected.labels.push_back(label);
            projected.labelFonts.push_back(source.font);
            projected.labelColors.push_back(source.color);
            rects.push_back(label.rect);
        }
    }
    if (!legend.empty() && legendShown)
        projected.legendRect =
            QRectF(legendCorner(rects, viewWidth, viewHeight), legendBoxSize(legend));
    return projected;
}

// Tries top left, top right, bottom left and bottom right in that order. In a view 800 wide, a
// legend 121 wide would start at x = 671 on the right, leaving the margin of 8.
QPointF SurfaceDecorations3D::legendCorner(const std::vector<QRectF>& labels, int w, int h) const {
    const QSizeF size(legend_.size());
    constexpr double margin = 8.0;
    // The first corner that no axis number or title takes, the top left when all are taken.
    const QPointF corners[] = {{margin, margin},
                               {w - margin - size.width(), margin},
                               {margin, h - margin - size.height()},
                               {w - margin - size.width(), h - margin - size.height()}};
    QPointF at = corners[0];
    for (const QPointF& corner : corners) {
        const QRectF area(corner, size);
        if (std::none_of(labels.begin(), labels.end(),
                         [&](const QRectF& label) { return label.intersects(area); })) {
            at = corner;
            break;
        }
    }
    return at;
}

} // namespace sorvane
