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
    // Shown instead when the whole text is wider than the view (a path's last part).
    QString shortText;
};

// Where one label went in a frame: its text (the whole or the short one) and its box in pixels,
// row 0 at the top of the viewport.
struct PlacedLabel {
    size_t index = 0;
    QString text;
    QRectF rect;
};

// Many labels in one texture: their texts are rendered once, each with a thin outline in the
// background's colour so it reads over any surface without a box hiding what lies behind, and
// every frame draws them all in one batch after projecting their anchors with the current
// matrices.
class LabelAtlas {
public:
    // `outline` is the background's colour.
    void setLabels(std::vector<AtlasLabel> labels, const QColor& outline = Qt::black);
    void clear();
    size_t count() const { return labels_.size(); }
    const std::vector<AtlasLabel>& labels() const { return labels_; }
    // Where the labels go with the current matrices and viewport: anchors behind the eye are
    // skipped; a label reaching over the view's edge is moved inside it; a label that would cover
    // one placed before it in the list, or one of `taken` (where other labels went, as draw
    // returns them), is left out.
    std::vector<PlacedLabel> place(const std::vector<QRectF>& taken = {}) const;
    // On top of everything drawn before, depth ignored, where place() puts them. Returns where
    // the labels went (pixels, row 0 at the top of the viewport).
    std::vector<QRectF> draw(const std::vector<QRectF>& taken = {}) const;

private:
    std::vector<AtlasLabel> labels_;
    std::vector<QRectF> cells_;      // each label's part of the texture
    std::vector<QRectF> shortCells_; // its short text's part, empty without one
    OverlayTexture texture_;
};

} // namespace sorvane
