#pragma once

#include "render/OverlayTexture.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

namespace sorvane {

// A text drawn upright at the window position of a 3-D point, centred on it.
struct AtlasLabel {
    QString text;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    QFont font;
    QColor color;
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
    // On top of everything drawn before, depth ignored; anchors behind the eye are skipped.
    void draw() const;

private:
    std::vector<AtlasLabel> labels_;
    std::vector<QRectF> cells_; // each label's part of the texture
    OverlayTexture texture_;
};

} // namespace sorvane
