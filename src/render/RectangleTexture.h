#pragma once

#include "render/GLHeaders.h"

#include <QImage>

namespace sorvane {

// Uploads `bitmap` (four bytes a pixel, of the layout `pixelType` names) as a new rectangle texture
// with clamped edges and nearest filtering, and returns its name; the caller owns it. The current
// context's unpacking is left at its defaults afterwards, as later uploads by others expect.
GLuint uploadRectangleTexture(const QImage& bitmap, GLenum pixelType);

} // namespace sorvane
