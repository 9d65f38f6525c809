/*
 * Copies an image into a new GL rectangle texture, describing the image's row layout to GL for the
 * transfer and resetting that state afterwards.
 */
#include "render/RectangleTexture.h"

#include "render/ReportGLError.h"

namespace sorvane {

GLuint uploadRectangleTexture(const QImage& bitmap, GLenum pixelType) {
    // Rows are the image's own line stride apart, which may exceed the width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bitmap.bytesPerLine() / 4));
    // An alignment of 1 adds no padding of its own, so the row length alone sets the step between
    // rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_RECTANGLE, name);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, bitmap.width(), bitmap.height(), 0, GL_RGBA,
                 pixelType, bitmap.constBits());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The rectangle binding ends at 0, not at the texture the caller had bound before.
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    reportGLError();
    return name;
}

} // namespace sorvane
