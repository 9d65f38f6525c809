#pragma once

#include "render/OverlayTexture.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace sorvane {

// A text drawn upright at the window position of a 3-D point, centred on it or starting there.
struct AtlasLabel {
    QString text;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    QFont font;
    QColor color;
    bool startsAtAnchor = false;
    // Shown instead where the whole text would reach out of the view (a path's last part).
    QString shortText;
};

// Many labels in one texture: their texts are rendered once, each on a dark box so it stays
// readable over any surface, and every frame draws them all in one batch after projecting
// their anchors with the current matrices.
class LabelAtlas {
public:
    void setLabels(std::vector<AtlasLabel> labels);
    void clear();
    size_t count() const { return labels_.size(); }
    const std::vector<AtlasLabel>& labels() const { return labels_; }
    // On top of everything drawn before, depth ignored; anchors behind the eye are skipped, and
    // so is a label that would cover one drawn before it in the list or one of `taken` (where
    // other labels went, as draw returns them). Returns where the labels went (pixels, row 0 at
    // the top of the viewport).
    std::vector<QRectF> draw(const std::vector<QRectF>& taken = {}) const;

private:
    std::vector<AtlasLabel> labels_;
    std::vector<QRectF> cells_;      // each label's part of the texture
    std::vector<QRectF> shortCells_; // its short text's part, empty without one
    OverlayTexture texture_;
};

} // namespace sorvane
