#include "render/LabelAtlas.h"

#include "render/GLHeaders.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace sorvane {

namespace {

constexpr int kMargin = 2;
// The box behind a label darkens what lies under it enough to read the text, and no more.
constexpr int kBoxAlpha = 170;

} // namespace

void LabelAtlas::clear() {
    labels_.clear();
    cells_.clear();
    texture_.clear();
}

void LabelAtlas::setLabels(std::vector<AtlasLabel> labels) {
    clear();
    labels_ = std::move(labels);
    int width = 1, height = 0;
    for (const AtlasLabel& label : labels_) {
        const QFontMetricsF metrics(label.font);
        const int w =
            static_cast<int>(std::ceil(metrics.horizontalAdvance(label.text))) + 2 * kMargin;
        const int h = static_cast<int>(std::ceil(metrics.height())) + 2 * kMargin;
        cells_.emplace_back(0, height, w, h);
        width = std::max(width, w);
        height += h;
    }
    if (labels_.empty() || height == 0)
        return;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (size_t k = 0; k < labels_.size(); ++k) {
        painter.fillRect(cells_[k], QColor(0, 0, 0, kBoxAlpha));
        painter.setFont(labels_[k].font);
        painter.setPen(labels_[k].color);
        painter.drawText(cells_[k], Qt::AlignCenter, labels_[k].text);
    }
    painter.end();
    texture_.setImage(image);
}

void LabelAtlas::draw() const {
    if (texture_.isEmpty())
        return;
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    texture_.bind(viewport[2], viewport[3], false);
    for (size_t k = 0; k < labels_.size(); ++k) {
        GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
        const AtlasLabel& l = labels_[k];
        if (!gluProject(l.x, l.y, l.z, modelView, projection, viewport, &wx, &wy, &wz) ||
            wz < 0.0 || wz > 1.0)
            continue;
        const QRectF& cell = cells_[k];
        // Whole pixels keep the text as sharp as it was rendered.
        texture_.drawPart(std::round(wx - viewport[0] - cell.width() * 0.5),
                          std::round(wy - viewport[1] - cell.height() * 0.5), cell);
    }
    texture_.unbind();
}

} // namespace sorvane
