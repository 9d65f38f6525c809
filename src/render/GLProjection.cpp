/*
 * Copies the current matrices and viewport on construction, so the context must be current then;
 * project works from the copies without touching GL state.
 */
#include "render/GLProjection.h"

namespace sorvane {

GLProjection::GLProjection() {
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView_);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
}

std::optional<WindowPoint> GLProjection::project(double x, double y, double z) const {
    WindowPoint at;
    if (!gluProject(x, y, z, modelView_, projection_, viewport_, &at.x, &at.y, &at.depth))
        return std::nullopt;
    return at;
}

} // namespace sorvane
