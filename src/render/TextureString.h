#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>

namespace sorvane {

// The font and colour a label is drawn with.
struct TextAttributes {
    QFont font;
    QColor color;
};

// One axis label: a string rendered once into an image, uploaded as a rectangle texture and drawn
// as an upright screen-aligned quad anchored at the window position of a 3-D point. The owner's
// GL context must be current while a label is made, drawn, re-rendered or destroyed.
class TextureString {
public:
    TextureString(const QString& string, const TextAttributes& attributes);
    ~TextureString();
    TextureString(const TextureString&) = delete;
    TextureString& operator=(const TextureString&) = delete;

    // Renders the string into a new image and replaces the texture.
    void genTextureFor(const QString& string, const TextAttributes& attributes);
    // Uploads an RGBA image as a new rectangle texture and returns its name.
    uint32_t downloadImageAsTexture(const QImage& image);
    // Draws the label with its lower-left corner at the window position of (x, y, z).
    void drawAtX(float x, float y, float z) const;

    QSizeF texSize() const { return texSize_; }
    uint32_t texName() const { return texName_; }
    const QString& string() const { return string_; }
    void setString(const QString& string) { string_ = string; }

    // The label image: the string in the attributes' font and colour on opaque black, 8 bits a
    // channel in red, green, blue, alpha order, top row first.
    static QImage renderImage(const QString& string, const TextAttributes& attributes);

private:
    QSizeF texSize_;
    uint32_t texName_ = 0;
    QString string_;
};

} // namespace sorvane
