/*
 * Keeps one image as a rectangle texture and lays it over the frame with the fixed-function
 * pipeline. A draw goes through bind, drawPart and unbind in that order: bind saves the matrices
 * and state and opens a batch of quads, drawPart adds one quad to it, and unbind closes the batch
 * and puts everything back. A zero name_ stands for no texture, and draw then does nothing.
 */
#include "render/OverlayTexture.h"

#include "render/GLHeaders.h"
#include "render/RectangleTexture.h"
#include "render/ReportGLError.h"

namespace sorvane {

OverlayTexture::~OverlayTexture() {
    clear();
}

void OverlayTexture::clear() {
    if (name_ != 0) {
        glDeleteTextures(1, &name_);
        name_ = 0;
    }
    size_ = {};
}

// The old texture goes first, so a null image leaves the overlay empty.
void OverlayTexture::setImage(const QImage& image) {
    clear();
    if (image.isNull())
        return;
    const QImage bitmap = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    size_ = bitmap.size();
    name_ = uploadRectangleTexture(bitmap, GL_UNSIGNED_BYTE);
}

void OverlayTexture::bind(int vw, int vh, bool opaque) const {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, vw, 0.0, vh, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    if (opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Premultiplied colours over the frame; the frame keeps its opaque alpha.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    }
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, name_);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The batch stays open until unbind, so only vertex calls such as those of drawPart may come
    // in between.
    glBegin(GL_QUADS);
}

// The batch must end first, as GL refuses to pop attributes or matrices inside one.
void OverlayTexture::unbind() const {
    glEnd();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    reportGLError();
}

void OverlayTexture::drawPart(double wx, double wy, const QRectF& source) const {
    const auto x0 = static_cast<float>(wx), y0 = static_cast<float>(wy);
    const auto x1 = static_cast<float>(wx + source.width());
    const auto y1 = static_cast<float>(wy + source.height());
    const auto s0 = static_cast<float>(source.left()), s1 = static_cast<float>(source.right());
    const auto t0 = static_cast<float>(source.top()), t1 = static_cast<float>(source.bottom());
    // Texture rows count from the top and window rows from the bottom, so the source's bottom edge
    // t1 goes with the lower y0.
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y1);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y1);
}

void OverlayTexture::draw(double x, double y, int vw, int vh, bool opaque) const {
    if (name_ == 0 || vw <= 0 || vh <= 0)
        return;
    bind(vw, vh, opaque);
    // Turns the top-left corner into a lower-left one: with vh 600, y 10 and an image 50 high, the
    // lower edge lies at 540 and the upper at 590.
    drawPart(x, vh - y - size_.height(), QRectF(QPointF(0, 0), QSizeF(size_)));
    unbind();
}

} // namespace sorvane
