#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>

namespace sorvane {

// An image laid over a frame: uploaded once as a rectangle texture, drawn at its pixel size with
// its transparency (premultiplied), leaving the frame's alpha alone. The owner's context must be
// current while it is set, drawn or destroyed.
class OverlayTexture {
public:
    OverlayTexture() = default;
    ~OverlayTexture();
    OverlayTexture(const OverlayTexture&) = delete;
    OverlayTexture& operator=(const OverlayTexture&) = delete;

    void setImage(const QImage& image);
    void clear();
    bool isEmpty() const { return name_ == 0; }
    QSize size() const { return size_; }
    uint32_t textureName() const { return name_; }

    // Draws the image with its top-left corner at (x, y) of a viewport vw × vh pixels (row 0 at
    // the top); with opaque set, its pixels replace the frame's instead of blending.
    void draw(double x, double y, int vw, int vh, bool opaque = false) const;
    // Draws the part `source` of the image (texels, row 0 at the top) with its lower-left corner
    // at the window position (wx, wy); the caller has set up a pixel projection and the texture.
    void drawPart(double wx, double wy, const QRectF& source) const;

    // Binds the texture with the state drawPart needs; unbind restores the state.
    void bind(int vw, int vh, bool opaque) const;
    void unbind() const;

private:
    uint32_t name_ = 0;
    QSize size_;
};

} // namespace sorvane
