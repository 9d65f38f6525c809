/*
 * Renders label texts once into a single texture and then, frame by frame, chooses where each goes
 * and copies it from there. setLabels fills labels_, cells_ and shortCells_ in step, so one index
 * serves all three, and hands the finished image to texture_. draw asks place for the boxes, which
 * depend on the current matrices and viewport, and returns the boxes it used so that a later batch
 * can be given them as taken.
 */
#include "render/LabelAtlas.h"

#include "render/GLHeaders.h"
#include "render/GLProjection.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvane {

namespace {

// Clear pixels on each side of a text. The outline is shifted by one pixel, so it stays inside its
// own cell.
constexpr int kMargin = 2;
// The outline round each glyph: enough to read the text over a surface of any colour.
constexpr int kOutlineAlpha = 200;

} // namespace

void LabelAtlas::clear() {
    labels_.clear();
    cells_.clear();
    shortCells_.clear();
    texture_.clear();
}

// Measures every text first and paints afterwards, since the image's size is known only once all
// cells are laid out. The cells are stacked in one column: each starts at the height reached so
// far, and the widest sets the image's width.
void LabelAtlas::setLabels(std::vector<AtlasLabel> labels, const QColor& outline) {
    clear();
    labels_ = std::move(labels);
    int width = 1, height = 0;
    const auto cellFor = [&](const QString& text, const QFont& font) {
        // An empty text still gets an entry, an empty rectangle, so the cell lists stay in step
        // with labels_.
        if (text.isEmpty())
            return QRectF();
        const QFontMetricsF metrics(font);
        // Rounded up so that no fraction of a pixel is lost: an advance of 40.3 gives 41 + 4 = 45
        // pixels.
        const int w = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 2 * kMargin;
        const int h = static_cast<int>(std::ceil(metrics.height())) + 2 * kMargin;
        const QRectF cell(0, height, w, h);
        width = std::max(width, w);
        height += h;
        return cell;
    };
    for (const AtlasLabel& label : labels_) {
        cells_.push_back(cellFor(label.text, label.font));
        shortCells_.push_back(cellFor(label.shortText, label.font));
    }
    // With no height there is nothing to paint. The texture stays cleared, and place then returns
    // no labels.
    if (labels_.empty() || height == 0)
        return;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (size_t k = 0; k < labels_.size(); ++k) {
        painter.setFont(labels_[k].font);
        painter.setPen(labels_[k].color);
        for (const auto& [cell, text] : {std::pair{cells_[k], labels_[k].text},
                                         std::pair{shortCells_[k], labels_[k].shortText}}) {
            if (cell.isEmpty())
                continue;
            QColor halo = outline;
            halo.setAlpha(kOutlineAlpha);
            painter.setPen(halo);
            // Eight copies, each a pixel away, form the outline. The text itself goes on last, or
            // the outline would cover its edges.
            for (const QPointF offset :
                 {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1), QPointF(-1, -1),
                  QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1)})
                painter.drawText(cell.translated(offset), Qt::AlignCenter, text);
            painter.setPen(labels_[k].color);
            painter.drawText(cell, Qt::AlignCenter, text);
        }
    }
    // The painter has to let go of the image before the image is handed on.
    painter.end();
    texture_.setImage(image);
}

std::vector<PlacedLabel> LabelAtlas::place(const std::vector<QRectF>& taken) const {
    if (texture_.isEmpty())
        return {};
    const GLProjection projection;
    const double viewWidth = projection.viewportWidth(), viewHeight = projection.viewportHeight();
    std::vector<PlacedLabel> placed;
    placed.reserve(labels_.size());
    // List order is priority: a label already placed keeps its spot, and a later one that would
    // overlap it is dropped.
    for (size_t k = 0; k < labels_.size(); ++k) {
        const AtlasLabel& l = labels_[k];
        const std::optional<WindowPoint> anchor = projection.project(l.x, l.y, l.z);
        if (!anchor || !anchor->inDepthRange())
            continue;
        // The short text by the view's width alone, so a title keeps its text while the view
        // turns.
        const bool useShort = cells_[k].width() > viewWidth && !shortCells_[k].isEmpty();
        const QRectF& cell = useShort ? shortCells_[k] : cells_[k];
        const double wx = anchor->x;
        const double left =
            (l.startsAtAnchor ? wx : wx - cell.width() * 0.5) - projection.viewportX();
        const double bottom = anchor->y - projection.viewportY() - cell.height() * 0.5;
        // Moved inside the view rather than cut at its edge; whole pixels keep the text sharp.
        const double x = std::round(std::clamp(left, 0.0, std::max(0.0, viewWidth - cell.width())));
        // The upper bound is never below 0, even for a label taller than the view, because clamp
        // needs its bounds in order.
        const double yUp =
            std::round(std::clamp(bottom, 0.0, std::max(0.0, viewHeight - cell.height())));
        // Turned from rows counted from the bottom to rows counted from the top: in a view 300
        // high, a label 20 high with yUp 280 gets its top at 300 - 280 - 20 = 0.
        const QRectF at(x, viewHeight - yUp - cell.height(), cell.width(), cell.height());
        const bool covers =
            std::any_of(placed.begin(), placed.end(),
                        [&](const PlacedLabel& o) { return o.rect.intersects(at); }) ||
            std::any_of(taken.begin(), taken.end(),
                        [&](const QRectF& other) { return other.intersects(at); });
        if (covers)
            continue;
        placed.push_back({k, useShort ? l.shortText : l.text, at});
    }
    return placed;
}

std::vector<QRectF> LabelAtlas::draw(const std::vector<QRectF>& taken) const {
    const std::vector<PlacedLabel> placed = place(taken);
    if (placed.empty())
        return {};
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<QRectF> drawn;
    drawn.reserve(placed.size());
    texture_.bind(viewport[2], viewport[3], false);
    for (const PlacedLabel& p : placed) {
        // place records the text it chose, not the cell, so the cell is found again by comparing
        // texts.
        const QRectF& cell =
            p.text == labels_[p.index].text ? cells_[p.index] : shortCells_[p.index];
        // drawPart takes the lower-left corner, rows counted from the bottom.
        texture_.drawPart(p.rect.left(), viewport[3] - p.rect.bottom(), cell);
        drawn.push_back(p.rect);
    }
    texture_.unbind();
    return drawn;
}

} // namespace sorvane
