/*
 * Runs the shared frame cycle: check the size, place the model view, clear, draw the objects. The
 * camera record holds the last size applied, and the projection is rebuilt from it only when the
 * bounds differ or a caller asks for it.
 */
#include "render/BasicRenderer.h"

#include "render/GLHeaders.h"
#include "render/ReportGLError.h"
#include "render/ViewMath.h"

namespace sorvane {

void BasicRenderer::prepareOpenGL() {
    // The swap interval is part of the host's surface format.
    glEnable(GL_BLEND);
    blendOverOpaque();
    glShadeModel(GL_FLAT);
    glPolygonOffset(1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    shapeSize_ = kPreparedShapeSize;
}

void BasicRenderer::blendOverOpaque() {
    // Source alpha 0.25 adds a quarter of its colour, while the frame's alpha becomes 0 * 0.25 + 1
    // * 1 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

void BasicRenderer::updateProjection() {
    notify().projectionUpdated();
    // The matrix mode stays at GL_PROJECTION afterwards, so an updateModelView override must
    // select its own.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const ProjectionPlanes planes = projectionPlanes(shapeSize_, camera_.viewPos.z);
    const float aspect = aspectRatio(camera_.viewWidth, camera_.viewHeight);
    gluPerspective(kFieldOfView, aspect, planes.nearPlane, planes.farPlane);
    reportGLError();
}

bool BasicRenderer::resizeGL(double boundsWidth, double boundsHeight) {
    if (static_cast<double>(camera_.viewHeight) == boundsHeight &&
        static_cast<double>(camera_.viewWidth) == boundsWidth)
        return false;
    camera_.viewHeight = truncatedExtent(boundsHeight);
    camera_.viewWidth = truncatedExtent(boundsWidth);
    glViewport(0, 0, camera_.viewWidth, camera_.viewHeight);
    reportGLError();
    updateProjection();
    return true;
}

void BasicRenderer::reshape(double boundsWidth, double boundsHeight) {
    // The camera record is left alone, so the next drawRect still sees the new size and rebuilds
    // the projection.
    glViewport(0, 0, truncatedExtent(boundsWidth), truncatedExtent(boundsHeight));
}

void BasicRenderer::drawRect(double boundsWidth, double boundsHeight) {
    resizeGL(boundsWidth, boundsHeight);
    reportGLError();
    updateModelView();
    reportGLError();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawObjects();
    reportGLError();
}

} // namespace sorvane
