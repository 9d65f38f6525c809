/*
 * Draws a plot with fixed-function OpenGL, as coloured line strips in two dimensions and as lit
 * triangles in three, together with its axes, ticks, numbers, titles and legend. The vertices sit
 * in one GL buffer; ranges_ cuts it into curves or surfaces, and colors_ is matched to them by
 * index. Changes to the annotation, background, grid or visible range only store state and raise a
 * dirty flag, and the next annotated frame rebuilds the decorations it needs. Uploading, reading
 * back, drawing and releasing talk to GL directly, so its context must be current for them. Both
 * drawing paths depend on their order: what may be covered is drawn before the data, what must
 * stay readable after it.
 */
#include "render/PlotRenderer.h"

#include "render/GLHeaders.h"
#include "render/GLProjection.h"
#include "render/ReportGLError.h"

#include "render/Plot2DPainter.h"
#include "render/PlotFonts.h"
#include "results/AxisTicks.h"

#include <QPainter>

#include <algorithm>

namespace sorvane {

namespace {

// How far the 3-D tick numbers sit outside their axes, in scene units.
constexpr float kTickLabelOffset = 0.16f;
// Shorter than the label offset of 0.16, so a number's anchor lies beyond the end of its mark.
constexpr float kTickMarkLength = 0.05f;

} // namespace

// Deletes GL objects, so the context that owns them has to be current when the renderer is
// destroyed.
PlotRenderer::~PlotRenderer() {
    releaseResources();
}

// Leaves the renderer able to start again: both dirty flags are raised and the lighting program
// may be tried anew. With ranges_ empty, drawing stops after clearing the background until
// setSurfaces is called.
void PlotRenderer::releaseResources() {
    deleteBuffer();
    ranges_.reset();
    textures_.clear();
    gridOverlay_.clear();
    labelOverlay_.clear();
    axisTitles3_.clear();
    atlas3_.clear();
    legend3_.clear();
    decorations2Dirty_ = true;
    decorations3Dirty_ = true;
    lightingProgram_.reset();
    lightingProgramTried_ = false;
}

// Takes effect at the next draw, which asks lightingProgram(). A program already created is kept
// while fixed-function lighting is chosen and is used again on switching back.
void PlotRenderer::setSurfaceLighting(SurfaceLighting lighting) {
    surfaceLighting_ = lighting;
}

// Creates the program on first need and returns null when the fixed-function path is to be used.
// The tried flag is raised before the attempt, so a failed creation is not repeated in every
// frame.
SurfaceLightingProgram* PlotRenderer::lightingProgram() {
    if (surfaceLighting_ != SurfaceLighting::Program)
        return nullptr;
    if (!lightingProgramTried_) {
        lightingProgramTried_ = true;
        lightingProgram_ = SurfaceLightingProgram::create();
    }
    return lightingProgram_.get();
}

// Tells what drawing will really use: a requested program that could not be created counts as
// fixed function. Asking can itself create the program.
PlotRenderer::SurfaceLighting PlotRenderer::surfaceLightingInUse() {
    return lightingProgram() ? SurfaceLighting::Program : SurfaceLighting::FixedFunction;
}

// A name of 0 stands for no buffer, so a second call does nothing. Setting size_ to 0 makes
// clampedRange return empty ranges, and nothing is drawn from the deleted buffer.
void PlotRenderer::deleteBuffer() {
    if (ident_ != 0) {
        glDeleteBuffers(1, &ident_);
        ident_ = 0;
    }
    size_ = 0;
}

// Sets the context state that the drawing code builds on, so it has to run for a new context
// before the first frame. The light's position here is only a start; drawObjects3 sets it again
// with the current light height.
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

    // The last component 0 makes this a direction rather than a place: the light comes from (1, 2,
    // 1) at infinity.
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
    // Back faces are lit with reversed normals, so a surface seen from below is not left dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    reportGLError();
    // A new context needs its own program.
    lightingProgram_.reset();
    // Otherwise a failure in the earlier context would keep this one from trying. The call that
    // follows creates the program now rather than during the first frame.
    lightingProgramTried_ = false;
    lightingProgram();
}

// Replaces the plot's vertices. `size` counts floats, not vertices or bytes: a curve of 100 points
// has 300 floats and takes 1200 bytes. Without ranges the old plot is removed and nothing is
// uploaded. dimensions_ must already be right, since it decides whether the points are also kept
// in curveData_.
void PlotRenderer::setSurfaces(const float* data, uint32_t size,
                               std::optional<std::vector<SurfaceRange>> ranges) {
    deleteBuffer();
    ranges_ = std::move(ranges);
    curveData_.clear();
    // The 2-D layout takes the curves as input, so new data makes it stale. The 3-D decorations
    // are built from the annotation and not from the vertices, so they stay valid.
    decorations2Dirty_ = true;
    if (!ranges_)
        return;
    // The curves are few points; the layout and the pointer read them on the CPU side.
    if (dimensions_ == 2 && data)
        curveData_.assign(data, data + size);
    glGenBuffers(1, &ident_);
    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    // Missing data with a non-zero size uploads nothing rather than reading through null.
    size_ = data ? size : 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size_) * 4, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++uploadCount_;
    reportGLError();
}

// Copies the buffer's floats back from GL; with no buffer or an empty one it returns without a GL
// call.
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

// These textures are drawn only for a plot without an annotation: the first in 2-D, the first two
// in 3-D. The new set is complete before it replaces the old one.
void PlotRenderer::setLabels(const QStringList& labels) {
    const TextAttributes attributes = labelAttributes();
    std::vector<std::unique_ptr<TextureString>> made;
    made.reserve(labels.size());
    for (const QString& label : labels)
        made.push_back(std::make_unique<TextureString>(label, attributes));
    textures_ = std::move(made);
}

// Locations and lengths count vertices, not floats. With 600 floats at 6 per vertex there are 100
// vertices: a range at 90 of length 20 is cut to 10, and one at 100 becomes empty. The early
// return also keeps the unsigned subtraction from wrapping round.
SurfaceRange PlotRenderer::clampedRange(const SurfaceRange& range, uint32_t floatsPerVertex) const {
    // A range reaching past the uploaded vertices would make GL read outside the buffer.
    const uint32_t vertices = size_ / floatsPerVertex;
    if (range.location >= vertices)
        return {range.location, 0};
    return {range.location, std::min(range.length, vertices - range.location)};
}

// GL multiplies each new matrix on the right, so a vertex is turned by the object rotation first,
// then by the world rotation, and then seen from the camera. Swapping the two rotations would
// change the axes about which the object turns.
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

// With any other number of dimensions nothing is drawn, and the view is not cleared either.
void PlotRenderer::drawObjects() {
    if (dimensions_ == 3)
        drawObjects3();
    else if (dimensions_ == 2)
        drawObjects2();
}

void PlotRenderer::setAnnotation(const PlotAnnotation& annotation) {
    annotation_ = annotation;
    decorations2Dirty_ = true;
    decorations3Dirty_ = true;
}

// Only the 2-D decorations contain a grid, so the 3-D ones need no rebuild.
void PlotRenderer::setGridShown(bool shown) {
    if (shown != gridShown_)
        decorations2Dirty_ = true;
    gridShown_ = shown;
}

// The range changes both the layout and the scale of the curves, but only in 2-D; the vertex
// buffer stays as it is.
void PlotRenderer::setVisibleRange(const VisibleRange& range) {
    if (!(range == visibleRange_))
        decorations2Dirty_ = true;
    visibleRange_ = range;
}

// The early return spares a rebuild of images and labels when nothing changes.
void PlotRenderer::setDecorationsShown(bool shown) {
    if (shown == decorationsShown_)
        return;
    decorationsShown_ = shown;
    decorations2Dirty_ = true;
    decorations3Dirty_ = true;
}

void PlotRenderer::setBackground(PlotBackground background) {
    if (background == background_)
        return;
    background_ = background;
    decorations2Dirty_ = true;
    decorations3Dirty_ = true;
}

namespace {

// Alpha is always 1, whatever the colour's own alpha, so the cleared frame is opaque.
void clearTo(const QColor& color) {
    glClearColor(static_cast<GLfloat>(color.redF()), static_cast<GLfloat>(color.greenF()),
                 static_cast<GLfloat>(color.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void setGLColor(const QColor& color) {
    glColor3f(static_cast<GLfloat>(color.redF()), static_cast<GLfloat>(color.greenF()),
              static_cast<GLfloat>(color.blueF()));
}

} // namespace

// Lays out the frame and paints its decorations at the view's pixel size. The layout is made even
// when decorations are hidden, because drawAnnotated2 places and clips the curves by it. Grid and
// labels are separate images, since the curves are drawn between them. The flag is lowered before
// the early return, so hidden decorations do not stay marked for rebuilding.
void PlotRenderer::buildDecorations2(int width, int height) {
    const QSize size(width, height);
    frame2D_ = layoutPlotFrame2D(size, annotation_, visibleRange_, curves2D());
    gridOverlay_.clear();
    labelOverlay_.clear();
    decorations2Dirty_ = false;
    if (!frame2D_.valid || !decorationsShown_)
        return;
    // Counts only the builds that paint something, not mere layouts.
    ++decorationBuilds_;
    if (gridShown_) {
        QImage grid(size, QImage::Format_ARGB32_Premultiplied);
        grid.fill(Qt::transparent);
        QPainter painter(&grid);
        paintGrid(painter, frame2D_, plotPalette(background_));
        painter.end();
        gridOverlay_.setImage(grid);
    }
    QImage labels(size, QImage::Format_ARGB32_Premultiplied);
    labels.fill(Qt::transparent);
    QPainter painter(&labels);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLabels(painter, frame2D_, plotPalette(background_));
    painter.end();
    labelOverlay_.setImage(labels);
}

// Draws the grid, then the curves, then the labels on top. The overlays are pixel images, so a
// changed view size forces a rebuild just as a dirty flag does.
void PlotRenderer::drawAnnotated2() {
    const int w = camera().viewWidth;
    const int h = camera().viewHeight;
    if (decorations2Dirty_ || frame2D_.size != QSize(w, h))
        buildDecorations2(w, h);
    if (!frame2D_.valid)
        return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    gridOverlay_.draw(0, 0, w, h);

    // Data coordinates to window pixels (row 0 at the bottom), through the visible range.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const QRectF& d = frame2D_.data;
    const VisibleRange& r = visibleRange_;
    // Pixels per data unit; both extents of the range must be non-zero. With a data area 400 wide
    // starting at 50 and a range of 10 to 20, sx is 40 and the shift is 50 - 400 = -350, so x = 15
    // lands at 600 - 350 = 250, the middle. Vertically the area's bottom is subtracted from h,
    // because Qt counts rows downwards and GL upwards.
    const double sx = d.width() / (r.xMax - r.xMin);
    const double sy = d.height() / (r.yMax - r.yMin);
    glTranslated(d.left() - r.xMin * sx, (h - d.bottom()) - r.yMin * sy, 0.0);
    glScaled(sx, sy, 1.0);
    // Curves stop inside the axes, whatever part of them is shown.
    const QRectF& box = frame2D_.box;
    glEnable(GL_SCISSOR_TEST);
    // The scissor leaves two pixels free at the left and bottom and ends at the box's right and
    // top: a box from 50 to 450 gives a start of 52 and a width of 398. GL rejects a negative
    // size, hence the limit at 0 for a tiny view.
    glScissor(static_cast<GLint>(std::ceil(box.left() + 2.0)),
              static_cast<GLint>(std::ceil(h - box.bottom() + 2.0)),
              std::max(0, static_cast<GLsizei>(std::floor(box.width() - 2.0))),
              std::max(0, static_cast<GLsizei>(std::floor(box.height() - 2.0))));

    drawCurves2();
    // Has to be off before the labels, which also lie outside the box, and before the next
    // glClear, which obeys the scissor too.
    glDisable(GL_SCISSOR_TEST);
    labelOverlay_.draw(0, 0, w, h);
}

// The background is cleared before the check for ranges, so an empty plot shows a plain view
// instead of the previous frame. Without an annotation the curves are taken to lie between -1 and
// 1 and get two plain axis lines.
void PlotRenderer::drawObjects2() {
    clearTo(plotPalette(background_).background);
    if (!ranges_)
        return;
    if (annotation_.present) {
        drawAnnotated2();
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A vertex is shifted first and then scaled, so -1 becomes -0.72 and 1 becomes 0.88, leaving
    // the wider margin at the left and bottom.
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

    drawCurves2();
    drawLabel2();
}

// Uses whatever matrices the caller has set, and the caller must have checked that ranges_ holds a
// value. A range without a colour at the same index is not drawn.
void PlotRenderer::drawCurves2() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    // With a buffer bound, the null pointer means offset 0 in that buffer, so the binding has to
    // come first. Each vertex is three packed floats, matching the 3 given to clampedRange.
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
}

void PlotRenderer::drawLabel2() {
    if (!textures_.empty())
        textures_[0]->drawAtX(0.0f, -1.1f, -1.0f);
}

// Draws axes and axis names first, then the lit surfaces, then numbers and legend over them. When
// decorations are only to be projected, their positions go to projected_ instead and only the
// surfaces are drawn.
void PlotRenderer::drawObjects3() {
    clearTo(plotPalette(background_).background);
    // Emptied before any return, so a frame without a plot does not leave the lines and labels of
    // an earlier one.
    projected_ = {};
    if (!ranges_)
        return;
    updateProjection();
    glDisable(GL_LIGHTING);
    const bool annotated = annotation_.present;
    if (annotated && decorations3Dirty_)
        buildDecorations3();
    std::vector<QRectF> axisTitles;
    if (decorationsProjectedOnly_) {
        projectDecorations3();
    } else {
        drawAxes3();
        if (annotated) {
            drawTicks3();
            // The axes' names before the surfaces, which cover them; numbers come after.
            if (decorationsShown_)
                axisTitles = axisTitles3_.draw();
        } else {
            drawLabels3();
        }
    }
    // Lighting was switched off for the axes, and the 2-D path leaves the depth test off, so both
    // are set here rather than assumed.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // GL transforms the position by the modelview matrix current at this call, so it is given
    // again in each frame, with the present light height.
    const GLfloat position[] = {1.0f, lightHeight_, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    glBindBuffer(GL_ARRAY_BUFFER, ident_);
    reportGLError();
    // Each vertex is a normal followed by a position, six floats in all, which is why clampedRange
    // gets 6. The call also enables both client arrays, and they are disabled again after the
    // loop.
    glInterleavedArrays(GL_N3F_V3F, 0, nullptr);
    reportGLError();
    // The program lights and offsets the surfaces itself, from the same state.
    SurfaceLightingProgram* program = lightingProgram();
    // The normals are the surface's own at each grid point: lit smoothly between them.
    glShadeModel(GL_SMOOTH);
    if (program)
        program->bind();
    for (size_t k = 0; k < ranges_->size() && k < colors_.size(); ++k) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (!program)
            glEnable(GL_POLYGON_OFFSET_FILL);
        const PlotColor& c = colors_[k];
        const GLfloat material[] = {c.red, c.green, c.blue, c.alpha};
        // Under fixed-function lighting the diffuse alpha becomes the alpha of the lit surface, so
        // it controls the blending.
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
    glShadeModel(GL_FLAT);
    // While a buffer stays bound, later code passing ordinary vertex pointers would have them read
    // as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (annotated && decorationsShown_ && !decorationsProjectedOnly_) {
        // After the surfaces, so that no camera hides a number or a title behind them.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        // The titles' rectangles go in so that numbers keep clear of them; joined with the
        // numbers' own, they are what the legend must avoid.
        std::vector<QRectF> labels = atlas3_.draw(axisTitles);
        labels.insert(labels.end(), axisTitles.begin(), axisTitles.end());
        drawLegend3(labels);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
    }
}

void PlotRenderer::drawLegend3(const std::vector<QRectF>& labels) {
    if (legend3_.isEmpty())
        return;
    const QPointF at = legendCorner3(labels);
    legend3_.draw(at.x(), at.y(), camera().viewWidth, camera().viewHeight);
}

// Finds where the axes, ticks, labels and legend fall in the window without drawing them. Results
// are in pixels from the viewport's top left corner, with y downwards.
void PlotRenderer::projectDecorations3() {
    const GLProjection projection;
    const auto project = [&](float x, float y, float z, QPointF& at) {
        const std::optional<WindowPoint> w = projection.project(x, y, z);
        if (!w || !w->inDepthRange())
            return false;
        // GL measures y from the bottom: in a viewport 600 high starting at 0, a window y of 450
        // becomes 150.
        at = QPointF(w->x - projection.viewportX(),
                     projection.viewportHeight() - (w->y - projection.viewportY()));
        return true;
    };
    // A line is left out whole when either end cannot be projected or lies outside the depth
    // range; it is not shortened.
    const auto addLine = [&](std::vector<QLineF>& lines, const float* a, const float* b) {
        QPointF p, q;
        if (project(a[0], a[1], a[2], p) && project(b[0], b[1], b[2], q))
            lines.emplace_back(p, q);
    };
    // The same three segments as in drawAxes3, six floats each; the two have to be changed
    // together.
    const float axes[] = {-1, 0, -1, -1, 1, -1, -1, 0, -1, -1, 0, 1, -1, 0, -1, 1, 0, -1};
    for (int k = 0; k < 3; ++k)
        addLine(projected_.axes, axes + 6 * k, axes + 6 * k + 3);
    // One tick is two points of three floats. Comparing k + 5 with the size also handles an empty
    // list, where size() - 5 would wrap round.
    for (size_t k = 0; k + 5 < tickLines3_.size(); k += 6)
        addLine(projected_.ticks, &tickLines3_[k], &tickLines3_[k + 3]);
    // The axes' names first, as the window draws them, then what must not cover them.
    std::vector<QRectF> rects;
    for (const LabelAtlas* atlas : {&axisTitles3_, &atlas3_}) {
        for (const PlacedLabel& label : atlas->place(rects)) {
            const AtlasLabel& source = atlas->labels()[label.index];
            // Labels, fonts and colours are parallel lists and must grow together, since an entry
            // is matched by its index.
            projected_.labels.push_back(label);
            projected_.labelFonts.push_back(source.font);
            projected_.labelColors.push_back(source.color);
            rects.push_back(label.rect);
        }
    }
    // Hidden decorations empty the atlases but not the annotation, so the legend needs its own
    // check.
    if (!annotation_.legend.empty() && decorationsShown_)
        projected_.legendRect = QRectF(legendCorner3(rects), legendBoxSize(annotation_.legend));
}

// Needs the legend image from buildDecorations3, whose size it uses. For an image of 100 by 40 in
// a view of 800 by 600, the corners tried have x at 8 or 692 and y at 8 or 552, the top ones
// first.
QPointF PlotRenderer::legendCorner3(const std::vector<QRectF>& labels) const {
    const int w = camera().viewWidth, h = camera().viewHeight;
    const QSizeF size(legend3_.size());
    constexpr double margin = 8.0;
    // The first corner that no axis number or title takes, the top left when all are taken.
    const QPointF corners[] = {{margin, margin},
                               {w - margin - size.width(), margin},
                               {margin, h - margin - size.height()},
                               {w - margin - size.width(), h - margin - size.height()}};
    QPointF at = corners[0];
    for (const QPointF& corner : corners) {
        const QRectF area(corner, size);
        if (std::none_of(labels.begin(), labels.end(),
                         [&](const QRectF& label) { return label.intersects(area); })) {
            at = corner;
            break;
        }
    }
    return at;
}

// Builds everything in scene coordinates, so turning the camera needs no rebuild. The old contents
// are cleared before the early return, which leaves nothing to draw when decorations are hidden.
void PlotRenderer::buildDecorations3() {
    decorations3Dirty_ = false;
    axisTitles3_.clear();
    atlas3_.clear();
    legend3_.clear();
    tickLines3_.clear();
    if (!annotation_.present || !decorationsShown_)
        return;
    ++decorationBuilds_;
    const PlotPalette palette = plotPalette(background_);
    const QFont font = tickFont();
    const QColor color = palette.text;
    // Titles first: a number that would cover one is left out.
    const TextAttributes title = labelAttributes();
    std::vector<AtlasLabel> axisTitles;
    std::vector<AtlasLabel> labels;
    // The last part of a title is passed along only when it differs from the whole title;
    // otherwise the field stays empty.
    const auto addTitle = [&](std::vector<AtlasLabel>& into, const AxisScale& axis, float x,
                              float y, float z, bool starts) {
        into.push_back({axis.title, x, y, z, title.font, palette.title, starts,
                        axis.lastPart != axis.title ? axis.lastPart : QString()});
    };
    addTitle(axisTitles, annotation_.horizontal, 1.08f, 0.0f, -1.0f, true);
    if (annotation_.hasDepth)
        addTitle(axisTitles, annotation_.depth, -1.0f, 0.0f, 1.12f, true);
    axisTitles3_.setLabels(std::move(axisTitles), palette.background);
    // The value axis's title joins the numbers' atlas, ahead of the numbers, and so is drawn after
    // the surfaces, unlike the other two titles.
    addTitle(labels, annotation_.value, -1.0f, 1.15f, -1.0f, false);
    // An axis's ticks: each a short mark pointing away from the plot and a number beyond it.
    const auto addAxis = [&](const AxisScale& axis, auto pointAt, float outX, float outZ,
                             bool skipCorner) {
        const AxisTicks ticks = niceTicks(axis.low, axis.high);
        for (size_t k = 0; k < ticks.values.size(); ++k) {
            const auto c = static_cast<float>(axis.coordinateOf(ticks.values[k]));
            const auto [x, y, z] = pointAt(c);
            // For a horizontal tick at 0.5 the mark runs from (0.5, 0, -1) to (0.5, 0, -1.05), and
            // its number sits at z = -1.16.
            tickLines3_.insert(tickLines3_.end(), {x, y, z, x + outX * kTickMarkLength, y,
                                                   z + outZ * kTickMarkLength});
            // The corner where the three axes meet has room for the other axes' numbers only.
            if (skipCorner && c == 0.0f)
                continue;
            labels.push_back({ticks.texts[k], x + outX * kTickLabelOffset, y,
                              z + outZ * kTickLabelOffset, font, color, false, QString()});
        }
    };
    struct P {
        float x, y, z;
    };
    addAxis(
        annotation_.horizontal,
        [](float c) {
            return P{c, 0.0f, -1.0f};
        },
        0.0f, -1.0f, false);
    if (annotation_.hasDepth)
        addAxis(
            annotation_.depth,
            [](float c) {
                return P{-1.0f, 0.0f, c};
            },
            -1.0f, 0.0f, false);
    // The marks point diagonally out of the corner; 0.7071 in both x and z makes a direction of
    // length 1, so they are as long as those of the other axes. Its tick at coordinate 0 keeps the
    // mark but gets no number.
    addAxis(
        annotation_.value,
        [](float c) {
            return P{-1.0f, c, -1.0f};
        },
        -0.7071f, -0.7071f, true);
    atlas3_.setLabels(std::move(labels), palette.background);

    const QSizeF legendSize = legendBoxSize(annotation_.legend);
    if (!annotation_.legend.empty()) {
        // The extra pixel and the half-pixel inset put the box's edges on pixel centres: a legend
        // of 100 by 40 gets an image of 101 by 41 and a box from 0.5 to 99.5 across.
        QImage image(legendSize.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintLegend(painter, annotation_.legend,
                    QRectF(QPointF(0.5, 0.5), legendSize - QSizeF(1, 1)), palette);
        painter.end();
        legend3_.setImage(image);
    }
}

// Three floats make a vertex and two vertices a mark. The list is empty while decorations are
// hidden, though drawAxes3 still draws the axes then.
void PlotRenderer::drawTicks3() {
    if (tickLines3_.empty())
        return;
    setGLColor(plotPalette(background_).axis);
    glBegin(GL_LINES);
    for (size_t k = 0; k + 2 < tickLines3_.size(); k += 3)
        glVertex3f(tickLines3_[k], tickLines3_[k + 1], tickLines3_[k + 2]);
    glEnd();
    reportGLError();
}

// All three lines start at the corner (-1, 0, -1), where the value axis has its zero coordinate.
void PlotRenderer::drawAxes3() {
    setGLColor(plotPalette(background_).axis);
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

// Puts the first label at the end of the horizontal axis and the second at the end of the depth
// axis; labels that were not given are skipped.
void PlotRenderer::drawLabels3() {
    if (!textures_.empty())
        textures_[0]->drawAtX(1.0f, 0.0f, -1.0f);
    if (textures_.size() > 1)
        textures_[1]->drawAtX(-1.0f, 0.0f, 1.0f);
}

} // namespace sorvane
