/*
 * Renders a string into an image, keeps it as a rectangle texture and draws it at a projected
 * scene point without scaling it. The texture is made at construction and replaced by
 * genTextureFor(), while texSize_ keeps its pixel size for the quad. Creating, drawing and
 * destroying the texture all call GL, so they need the owning context to be current.
 */
#include "render/TextureString.h"

#include "render/GLHeaders.h"
#include "render/GLProjection.h"
#include "render/RectangleTexture.h"
#include "render/ReportGLError.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace sorvane {

TextureString::TextureString(const QString& string, const TextAttributes& attributes) {
    genTextureFor(string, attributes);
}

TextureString::~TextureString() {
    if (texName_ != 0)
        glDeleteTextures(1, &texName_);
}

QImage TextureString::renderImage(const QString& string, const TextAttributes& attributes) {
    const QFontMetricsF metrics(attributes.font);
    // Sizes are rounded up so that no partial pixel is cut off: 41.2 by 15.5 becomes 42 by 16.
    // Text without any advance gives a null image.
    const QSize size(static_cast<int>(std::ceil(metrics.horizontalAdvance(string))),
                     static_cast<int>(std::ceil(metrics.height())));
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGBA8888);
    // The fill is opaque and drawAtX() turns blending off, so the text appears on a solid black
    // box.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(attributes.font);
    painter.setPen(attributes.color);
    // The text box is exactly the measured height, so its bottom is the image's lower edge.
    painter.drawText(QRectF(QPointF(0, 0), QSizeF(size)), Qt::AlignLeft | Qt::AlignBottom, string);
    return image;
}

void TextureString::genTextureFor(const QString& string, const TextAttributes& attributes) {
    setString(string);
    const QImage image = renderImage(string, attributes);
    texSize_ = QSizeF(image.size());
    // The old name must be deleted before it is overwritten, or its texture could no longer be
    // freed.
    if (texName_ != 0) {
        glDeleteTextures(1, &texName_);
        texName_ = 0;
    }
    // An empty string has no image and draws nothing.
    if (!image.isNull())
        texName_ = downloadImageAsTexture(image);
}

uint32_t TextureString::downloadImageAsTexture(const QImage& image) {
    const QImage bitmap = image.convertToFormat(QImage::Format_RGBA8888);
    texSize_ = QSizeF(bitmap.size());
    glEnable(GL_TEXTURE_RECTANGLE);
    const GLuint name = uploadRectangleTexture(bitmap, GL_UNSIGNED_INT_8_8_8_8_REV);
    glDisable(GL_TEXTURE_RECTANGLE);
    reportGLError();
    return name;
}

void TextureString::drawAtX(float x, float y, float z) const {
    if (texName_ == 0)
        return;
    const GLProjection projection;
    // Drawn at the window's corner when the point cannot be projected, as before.
    const WindowPoint at = projection.project(x, y, z).value_or(WindowPoint{});

    // The matrix mode is not among the attributes pushed below, so it is saved and put back by
    // hand.
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    const float vw = static_cast<float>(projection.viewportWidth());
    const float vh = static_cast<float>(projection.viewportHeight());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The translation reaches the vertices before the scaling, so one unit is one pixel. At a
    // width of 800, x = 0 lands on -1, 400 on 0 and 800 on 1.
    glScalef(2.0f / vw, 2.0f / vh, 1.0f);
    glTranslatef(-0.5f * vw, -0.5f * vh, 0.0f);

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, texName_);
    glColor3f(0.0f, 1.0f, 0.0f);
    const float w = static_cast<float>(texSize_.width());
    const float h = static_cast<float>(texSize_.height());
    const float fx = static_cast<float>(at.x);
    const float fy = static_cast<float>(at.y);
    glBegin(GL_QUADS);
    // The image's first row is its top, so the quad's lower edge takes texture row h and its upper
    // edge row 0. The projected point is the text's lower left corner.
    glTexCoord2f(0.0f, h);
    glVertex3f(fx, fy, z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(fx, fy + h, z);
    glTexCoord2f(w, 0.0f);
    glVertex3f(fx + w, fy + h, z);
    glTexCoord2f(w, h);
    glVertex3f(fx + w, fy, z);
    glEnd();
    glPopAttrib();

    // The modelview stack is still current here, so it is popped before switching to the
    // projection stack.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
    reportGLError();
}

} // namespace sorvane
