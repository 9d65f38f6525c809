#include "render/PlotRenderer.h"

#include "render/GLHeaders.h"
#include "render/ReportGLError.h"

#include <QFontInfo>

namespace sorvane {

namespace {

TextAttributes labelAttributes() {
    QFont font(QStringLiteral("Lucida Grande"), 13);
    // Where that family is missing, the same size in the system's sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    if (!QFontInfo(font).exactMatch())
        font.setFamily(font.defaultFamily());
    return {font, QColor::fromRgbF(0.0f, 1.0f, 0.0f)};
}

} // namespace

PlotRenderer::~PlotRenderer() {
    releaseResources();
}

void PlotRenderer::releaseResources() {
    deleteBuffer();
    ranges_.reset();
    textures_.clear();
    lightingProgram_.reset();
    lightingProgramTried_ = false;
}

void PlotRenderer::setSurfaceLighting(SurfaceLighting lighting) {
    surfaceLighting_ = lighting;
}

SurfaceLightingProgram* PlotRenderer::lightingProgram() {
    if (surfaceLighting_ != SurfaceLighting::Program)
        return nullptr;
    if (!lightingProgramTried_) {
        lightingProgramTried_ = true;
        lightingProgram_ = SurfaceLightingProgram::create();
    }
    return lightingProgram_.get();
}

PlotRenderer::SurfaceLighting PlotRenderer::surfaceLightingInUse() {
    return lightingProgram() ? SurfaceLighting::Program : SurfaceLighting::FixedFunction;
}

void PlotRenderer::deleteBuffer() {
    if (ident_ != 0) {
        glDeleteBuffers(1, &ident_);
        ident_ = 0;
    }
    size_ = 0;
}

void PlotRenderer::prepareOpenGL() {
    BasicRenderer::prepareOpenGL();
    glLineWidth(3.0f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    blendOverOpaque();
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    const GLfloat specular[] = {0.4f, 0.4f, 0.4f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 10.0f);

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
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    reportGLError();
    // A new context needs its own program.
    lightingProgram_.reset();
    lightingProgramTried_ = false;
    lightingProgram();
}

void PlotRenderer::setSurfaces(const float* data, uint32_t size,
                               std::optional<std::vector<SurfaceRange>> ranges) {
    deleteBuffer();
    ranges_ = std::move(ranges);
    if (!ranges_)
        return;
    glGenBuffers(1, &ident_);
    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    // Missing data with a non-zero size uploads nothing rather than reading through null.
    size_ = data ? size : 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size_) * 4, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++uploadCount_;
    reportGLError();
}

std::vector<float> PlotRenderer::readBackVertexData() const {
    std::vector<float> data(size_);
    if (ident_ == 0 || data.empty())
        return data;
    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size()) * 4, data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    reportGLError();
    return data;
}

void PlotRenderer::setLabels(const QStringList& labels) {
    const TextAttributes attributes = labelAttributes();
    std::vector<std::unique_ptr<TextureString>> made;
    made.reserve(labels.size());
    for (const QString& label : labels)
        made.push_back(std::make_unique<TextureString>(label, attributes));
    textures_ = std::move(made);
}

SurfaceRange PlotRenderer::clampedRange(const SurfaceRange& range, uint32_t floatsPerVertex) const {
    // A range reaching past the uploaded vertices would make GL read outside the buffer.
    const uint32_t vertices = size_ / floatsPerVertex;
    if (range.location >= vertices)
        return {range.location, 0};
    return {range.location, std::min(range.length, vertices - range.location)};
}

void PlotRenderer::updateModelView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const CameraRecord& c = camera();
    gluLookAt(c.viewPos.x, c.viewPos.y, c.viewPos.z, c.viewDir.x, c.viewDir.y, c.viewDir.z,
              c.viewUp.x, c.viewUp.y, c.viewUp.z);
    const auto& world = worldRotation();
    glRotatef(world[0], world[1], world[2], world[3]);
    const auto& object = objectRotation();
    glRotatef(object[0], object[1], object[2], object[3]);
}

void PlotRenderer::drawObjects() {
    if (dimensions_ == 3)
        drawObjects3();
    else if (dimensions_ == 2)
        drawObjects2();
}

void PlotRenderer::drawObjects2() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ranges_)
        return;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.8f, 0.8f, 1.0f);
    glTranslatef(0.1f, 0.1f, 0.0f);
    glDisable(GL_LIGHTING);

    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glEnd();
    reportGLError();

    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    reportGLError();
    for (size_t k = 0; k < ranges_->size() && k < colors_.size(); ++k) {
        const PlotColor& color = colors_[k];
        glColor3d(color.red, color.green, color.blue);
        const SurfaceRange range = clampedRange((*ranges_)[k], 3);
        if (range.length > 0)
            glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(range.location),
                         static_cast<GLsizei>(range.length));
        reportGLError();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    drawLabel2();
}

void PlotRenderer::drawLabel2() {
    if (!textures_.empty())
        textures_[0]->drawAtX(0.0f, -1.1f, -1.0f);
}

void PlotRenderer::drawObjects3() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ranges_)
        return;
    updateProjection();
    glDisable(GL_LIGHTING);
    drawAxes3();
    drawLabels3();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    const GLfloat position[] = {1.0f, lightHeight_, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    reportGLError();
    glInterleavedArrays(GL_N3F_V3F, 0, nullptr);
    reportGLError();
    // The program lights and offsets the surfaces itself, from the same state.
    SurfaceLightingProgram* program = lightingProgram();
    if (program)
        program->bind();
    for (size_t k = 0; k < ranges_->size() && k < colors_.size(); ++k) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (!program)
            glEnable(GL_POLYGON_OFFSET_FILL);
        const PlotColor& c = colors_[k];
        const GLfloat material[] = {c.red, c.green, c.blue, c.alpha};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
        glFrontFace(GL_CCW);
        const SurfaceRange range = clampedRange((*ranges_)[k], 6);
        if (range.length > 0)
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(range.location),
                         static_cast<GLsizei>(range.length));
        reportGLError();
    }
    if (program)
        program->release();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void PlotRenderer::drawAxes3() {
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(-1.0f, 1.0f, -1.0f);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(-1.0f, 0.0f, 1.0f);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(1.0f, 0.0f, -1.0f);
    glEnd();
    reportGLError();
}

void PlotRenderer::drawLabels3() {
    if (!textures_.empty())
        textures_[0]->drawAtX(1.0f, 0.0f, -1.0f);
    if (textures_.size() > 1)
        textures_[1]->drawAtX(-1.0f, 0.0f, 1.0f);
}

} // namespace sorvane
