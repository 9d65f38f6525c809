#pragma once

#include "render/TextureString.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace sorvane {

// The axis labels of a bare plot, each a texture in the label font, drawn at a scene point. The
// owner's context must be current while they are set, drawn or cleared.
class LabelTextures {
public:
    void set(const QStringList& labels);
    void clear() { textures_.clear(); }
    size_t size() const { return textures_.size(); }
    // Label k with its lower-left corner at the window position of (x, y, z); none when missing.
    void drawAt(size_t k, float x, float y, float z) const;

private:
    std::vector<std::unique_ptr<TextureString>> textures_;
};

} // namespace sorvane
