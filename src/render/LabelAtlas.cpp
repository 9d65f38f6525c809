#include "render/LabelAtlas.h"

#include "render/GLHeaders.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvane {

namespace {

constexpr int kMargin = 2;
// The box behind a label darkens what lies under it enough to read the text, and no more.
constexpr int kBoxAlpha = 170;

} // namespace

void LabelAtlas::clear() {
    labels_.clear();
    cells_.clear();
    shortCells_.clear();
    texture_.clear();
}

void LabelAtlas::setLabels(std::vector<AtlasLabel> labels) {
    clear();
    labels_ = std::move(labels);
    int width = 1, height = 0;
    const auto cellFor = [&](const QString& text, const QFont& font) {
        if (text.isEmpty())
            return QRectF();
        const QFontMetricsF metrics(font);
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
            painter.fillRect(cell, QColor(0, 0, 0, kBoxAlpha));
            painter.drawText(cell, Qt::AlignCenter, text);
        }
    }
    painter.end();
    texture_.setImage(image);
}

std::vector<QRectF> LabelAtlas::draw(const std::vector<QRectF>& taken) const {
    if (texture_.isEmpty())
        return {};
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const QRectF view(0, 0, viewport[2], viewport[3]);
    std::vector<QRectF> drawn;
    drawn.reserve(labels_.size() + taken.size());
    for (QRectF r : taken) {
        r.moveTop(view.height() - r.bottom());
        drawn.push_back(r);
    }
    const size_t ownFrom = drawn.size();
    texture_.bind(viewport[2], viewport[3], false);
    for (size_t k = 0; k < labels_.size(); ++k) {
        GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
        const AtlasLabel& l = labels_[k];
        if (!gluProject(l.x, l.y, l.z, modelView, projection, viewport, &wx, &wy, &wz) ||
            wz < 0.0 || wz > 1.0)
            continue;
        const auto placed = [&](const QRectF& cell) {
            const double left = l.startsAtAnchor ? wx : wx - cell.width() * 0.5;
            // Whole pixels keep the text as sharp as it was rendered.
            return QRectF(std::round(left - viewport[0]),
                          std::round(wy - viewport[1] - cell.height() * 0.5), cell.width(),
                          cell.height());
        };
        QRectF cell = cells_[k];
        QRectF at = placed(cell);
        if (!view.contains(at) && !shortCells_[k].isEmpty()) {
            cell = shortCells_[k];
            at = placed(cell);
        }
        const bool covers = std::any_of(drawn.begin(), drawn.end(),
                                        [&](const QRectF& other) { return other.intersects(at); });
        if (covers)
            continue;
        drawn.push_back(at);
        texture_.drawPart(at.left(), at.top(), cell);
    }
    texture_.unbind();
    drawn.erase(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(ownFrom));
    for (QRectF& r : drawn)
        r.moveTop(view.height() - r.bottom());
    return drawn;
}

} // namespace sorvane
