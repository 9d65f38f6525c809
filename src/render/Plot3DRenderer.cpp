/*
 * Draws the surfaces of a 3-D plot, lit by a shader program or else by the fixed-function
 * pipeline, with the decorations around them. A frame clears, sets the projection, rebuilds stale
 * decorations, draws axes and titles, then the surfaces, and last the numbers and legend on top.
 * In the projected-only mode it records the places of the decorations instead of drawing them. The
 * lighting program belongs to one context, so preparing a context or releasing resources drops it,
 * and lightingProgram makes it again when asked.
 */
#include "render/Plot3DRenderer.h"

#include "render/GLHeaders.h"
#include "render/PlotGLState.h"
#include "render/ReportGLError.h"

namespace sorvane {

Plot3DRenderer::~Plot3DRenderer() {
    releaseResources();
}

void Plot3DRenderer::releaseResources() {
    buffer_.release();
    labels_.clear();
    decorations_.clear();
    settings_.markStale();
    lightingProgram_.reset();
    lightingProgramTried_ = false;
}

// Null means the fixed-function path, whether it was asked for or the program could not be made.
// The flag is set before the attempt, so a failure is not tried again in every frame.
SurfaceLightingProgram* Plot3DRenderer::lightingProgram() {
    if (surfaceLighting_ != SurfaceLighting::Program)
        return nullptr;
    if (!lightingProgramTried_) {
        lightingProgramTried_ = true;
        lightingProgram_ = SurfaceLightingProgram::create();
    }
    return lightingProgram_.get();
}

Plot3DRenderer::SurfaceLighting Plot3DRenderer::surfaceLightingInUse() {
    // Asking may build the program, which is why it needs the context.
    return lightingProgram() ? SurfaceLighting::Program : SurfaceLighting::FixedFunction;
}

void Plot3DRenderer::prepareOpenGL() {
    BasicRenderer::prepareOpenGL();
    preparePlotContext();
    // A new context needs its own program.
    lightingProgram_.reset();
    lightingProgramTried_ = false;
    // The result is not used: the call builds the program during the setup instead of in the first
    // frame.
    lightingProgram();
}

void Plot3DRenderer::setSurfaces(const float* data, uint32_t size,
                                 std::optional<std::vector<SurfaceRange>> ranges) {
    if (buffer_.upload(data, size, std::move(ranges)))
        notify().bufferUploaded();
}

void Plot3DRenderer::updateModelView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const CameraRecord& c = camera();
    gluLookAt(c.viewPos.x, c.viewPos.y, c.viewPos.z, c.viewDir.x, c.viewDir.y, c.viewDir.z,
              c.viewUp.x, c.viewUp.y, c.viewUp.z);
    const auto& world = worldRotation();
    // Each array holds the angle, then the axis. GL applies the last call to a vertex first: the
    // object's rotation, then the world's, then the camera.
    glRotatef(world[0], world[1], world[2], world[3]);
    const auto& object = objectRotation();
    glRotatef(object[0], object[1], object[2], object[3]);
}

void Plot3DRenderer::drawObjects() {
    clearTo(settings_.palette().background);
    // Emptied before any return, so a frame without surfaces does not keep the places of an
    // earlier one.
    projected_ = {};
    if (!ranges())
        return;
    updateProjection();
    glDisable(GL_LIGHTING);
    const PlotAnnotation& annotation = settings_.annotation();
    const bool annotated = annotation.present;
    const bool shown = settings_.shown();
    const PlotBackground background = settings_.background();
    if (annotated && settings_.stale()) {
        // Marked whatever build returns: a false result only means that the observer is not told,
        // and the next frame does not build again.
        settings_.markBuilt();
        if (decorations_.build(annotation, shown, background))
            notify().decorationsBuilt();
    }
    const int w = camera().viewWidth, h = camera().viewHeight;
    std::vector<QRectF> axisTitles;
    if (decorationsProjectedOnly_) {
        projected_ = decorations_.project(annotation.legend, shown, w, h);
    } else {
        SurfaceDecorations3D::drawAxes(background);
        if (annotated) {
            decorations_.drawTicks(background);
            // The axes' names before the surfaces, which cover them; numbers come after.
            if (shown)
                axisTitles = decorations_.drawTitles();
        } else {
            labels_.drawAt(0, 1.0f, 0.0f, -1.0f);
            labels_.drawAt(1, -1.0f, 0.0f, 1.0f);
        }
    }
    drawSurfaces();
    if (annotated && shown && !decorationsProjectedOnly_) {
        // After the surfaces, so that no camera hides a number or a title behind them.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        decorations_.drawNumbersAndLegend(axisTitles, w, h);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
}

void Plot3DRenderer::drawSurfaces() {
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // The last component 0 makes this a direction, not a place: a height of 2 lights from (1, 2,
    // 1). GL transforms it by the modelview matrix current at this call, so that matrix must be
    // set before.
    const GLfloat position[] = {1.0f, lightHeight_, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    glBindBuffer(GL_ARRAY_BUFFER, buffer_.name());
    reportGLError();
    // Each vertex is a normal and then a point, 24 bytes tightly packed from the buffer's start.
    // The call also switches on both client arrays, which are switched off again at the end.
    glInterleavedArrays(GL_N3F_V3F, 0, nullptr);
    reportGLError();
    // The program lights and offsets the surfaces itself, from the same state.
    SurfaceLightingProgram* program = lightingProgram();
    // The normals are the surface's own at each grid point: lit smoothly between them.
    glShadeModel(GL_SMOOTH);
    if (program)
        program->bind();
    const std::vector<SurfaceRange>& ranges = *buffer_.ranges();
    for (size_t k = 0; k < ranges.size() && k < colors_.size(); ++k) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (!program)
            glEnable(GL_POLYGON_OFFSET_FILL);
        const PlotColor& c = colors_[k];
        const GLfloat material[] = {c.red, c.green, c.blue, c.alpha};
        // The alpha of a lit colour comes from the diffuse material, so c.alpha makes the surface
        // translucent.
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
        glFrontFace(GL_CCW);
        // Clamped for 6 floats a vertex: 36 floats hold 6 vertices, or two triangles.
        const SurfaceRange range = buffer_.clamped(ranges[k], 6);
        if (range.length > 0)
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(range.location),
                         static_cast<GLsizei>(range.length));
        reportGLError();
    }
    // Released before the numbers and legend, which are drawn next without the surface lighting.
    if (program)
        program->release();
    glShadeModel(GL_FLAT);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace sorvane
