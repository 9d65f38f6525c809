/*
 * Builds a complete new set of text textures before replacing the old one, and draws one by its
 * index, ignoring an index past the end.
 */
#include "render/LabelTextures.h"

#include "render/PlotFonts.h"

namespace sorvane {

void LabelTextures::set(const QStringList& labels) {
    const TextAttributes attributes = labelAttributes();
    std::vector<std::unique_ptr<TextureString>> made;
    made.reserve(labels.size());
    for (const QString& label : labels)
        made.push_back(std::make_unique<TextureString>(label, attributes));
    textures_ = std::move(made);
}

void LabelTextures::drawAt(size_t k, float x, float y, float z) const {
    if (k < textures_.size())
        textures_[k]->drawAtX(x, y, z);
}

} // namespace sorvane
