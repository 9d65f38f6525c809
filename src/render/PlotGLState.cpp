/*
 * Sets up fixed-function OpenGL for drawing plots and offers small helpers for clearing and
 * colouring. The functions act on whichever context is current, so one must be current before they
 * are called.
 */
#include "render/PlotGLState.h"

#include "render/BasicRenderer.h"
#include "render/GLHeaders.h"
#include "render/ReportGLError.h"

namespace sorvane {

void preparePlotContext() {
    glLineWidth(3.0f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    BasicRenderer::blendOverOpaque();
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    const GLfloat specular[] = {0.4f, 0.4f, 0.4f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);

    // The fourth component of 0 makes this a direction, not a place: the light falls in parallel
    // rays. OpenGL transforms it by the modelview matrix current at this call.
    const GLfloat position[] = {1.0f, 2.0f, 1.0f, 0.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 0.0f};
    // A faint ambient term from the light, so faces turned away from it stay readable.
    const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 0.5f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    // Surfaces are seen from both sides, so normals are reversed for lighting back faces.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    reportGLError();
}

void clearTo(const QColor& color) {
    glClearColor(static_cast<GLfloat>(color.redF()), static_cast<GLfloat>(color.greenF()),
                 static_cast<GLfloat>(color.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void setGLColor(const QColor& color) {
    // glColor3f sets alpha to 1, so the colour's own alpha is not used.
    glColor3f(static_cast<GLfloat>(color.redF()), static_cast<GLfloat>(color.greenF()),
              static_cast<GLfloat>(color.blueF()));
}

} // namespace sorvane
