/*
 * Draws the curves of a 2-D plot as GL line strips, either inside an annotated frame or over two
 * bare axes. setSurfaces puts the vertices into a GL buffer and keeps a copy on the CPU for the
 * layout; drawObjects then picks the annotated or the bare way, and both use drawCurves. The
 * annotated way repaints its two overlays only when the settings are stale or the view has another
 * size. The grid overlay goes under the curves and the label overlay over them.
 */
#include "render/Plot2DRenderer.h"

#include "render/GLHeaders.h"
#include "render/Plot2DPainter.h"
#include "render/PlotGLState.h"
#include "render/ReportGLError.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sorvane {

Plot2DRenderer::~Plot2DRenderer() {
    releaseResources();
}

void Plot2DRenderer::releaseResources() {
    buffer_.release();
    labels_.clear();
    gridOverlay_.clear();
    labelOverlay_.clear();
    // The overlays are gone, so the next annotated frame has to paint them again. curveData_
    // stays, as it needs no context.
    settings_.markStale();
}

void Plot2DRenderer::prepareOpenGL() {
    BasicRenderer::prepareOpenGL();
    preparePlotContext();
}

void Plot2DRenderer::setSurfaces(const float* data, uint32_t size,
                                 std::optional<std::vector<SurfaceRange>> ranges) {
    curveData_.clear();
    settings_.markStale();
    // Must come before the upload, which moves the ranges away. Without ranges or data the copy
    // stays empty.
    if (ranges && data)
        curveData_.assign(data, data + size);
    if (buffer_.upload(data, size, std::move(ranges)))
        notify().bufferUploaded();
}

void Plot2DRenderer::drawObjects() {
    clearTo(settings_.palette().background);
    // drawCurves dereferences the ranges unchecked and relies on this return.
    if (!ranges())
        return;
    if (settings_.annotation().present)
        drawAnnotated();
    else
        drawBare();
}

void Plot2DRenderer::buildDecorations(int width, int height) {
    const QSize size(width, height);
    frame_ = layoutPlotFrame2D(size, settings_.annotation(), visibleRange_, curves());
    gridOverlay_.clear();
    labelOverlay_.clear();
    // Marked before the return below, so that an invalid layout or hidden decorations leave the
    // overlays empty without keeping the settings stale.
    settings_.markBuilt();
    if (!frame_.valid || !settings_.shown())
        return;
    notify().decorationsBuilt();
    if (gridShown_) {
        QImage grid(size, QImage::Format_ARGB32_Premultiplied);
        grid.fill(Qt::transparent);
        QPainter painter(&grid);
        paintGrid(painter, frame_, settings_.palette());
        // The painter has to finish with the image before its pixels are uploaded.
        painter.end();
        gridOverlay_.setImage(grid);
    }
    QImage labels(size, QImage::Format_ARGB32_Premultiplied);
    labels.fill(Qt::transparent);
    QPainter painter(&labels);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLabels(painter, frame_, settings_.palette());
    painter.end();
    labelOverlay_.setImage(labels);
}

void Plot2DRenderer::drawAnnotated() {
    const int w = camera().viewWidth;
    const int h = camera().viewHeight;
    if (settings_.stale() || frame_.size != QSize(w, h))
        buildDecorations(w, h);
    if (!frame_.valid)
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
    const QRectF& d = frame_.data;
    const VisibleRange& r = visibleRange_;
    const double sx = d.width() / (r.xMax - r.xMin);
    const double sy = d.height() / (r.yMax - r.yMin);
    // GL applies the scale to a vertex first, then the shift. With x from 0.2 to 0.7 shown on a
    // data area 500 wide at left 100, sx is 1000 and the shift -100, so 0.2 lands on 100 and 0.7
    // on 600. For y, h - d.bottom() turns the layout's downward rows into GL's upward ones.
    glTranslated(d.left() - r.xMin * sx, (h - d.bottom()) - r.yMin * sy, 0.0);
    glScaled(sx, sy, 1.0);
    // Curves stop inside the axes, whatever part of them is shown.
    const QRectF& box = frame_.box;
    glEnable(GL_SCISSOR_TEST);
    // The scissor is in window pixels and ignores the matrices. The lower-left corner is rounded
    // inwards (a left edge of 50.3 gives 53), and the sizes stop at 0 because GL rejects negative
    // ones.
    glScissor(static_cast<GLint>(std::ceil(box.left() + 2.0)),
              static_cast<GLint>(std::ceil(h - box.bottom() + 2.0)),
              std::max(0, static_cast<GLsizei>(std::floor(box.width() - 2.0))),
              std::max(0, static_cast<GLsizei>(std::floor(box.height() - 2.0))));

    drawCurves();
    // Has to be off before the labels, most of which lie outside the box.
    glDisable(GL_SCISSOR_TEST);
    labelOverlay_.draw(0, 0, w, h);
}

void Plot2DRenderer::drawBare() {
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.8f, 0.8f, 1.0f);
    // Applied before the scale, so -1 goes to 0.8 * (-1 + 0.1) = -0.72 and 1 to 0.88, which leaves
    // more room at the left and bottom, where the label goes.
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

    drawCurves();
    labels_.drawAt(0, 0.0f, -1.1f, -1.0f);
}

void Plot2DRenderer::drawCurves() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_.name());
    // With a buffer bound the null pointer means offset 0 in it, not client memory.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    reportGLError();
    const std::vector<SurfaceRange>& ranges = *buffer_.ranges();
    for (size_t k = 0; k < ranges.size() && k < colors_.size(); ++k) {
        const PlotColor& color = colors_[k];
        glColor3d(color.red, color.green, color.blue);
        // Clamped for 3 floats a vertex; a range left without length makes no draw call.
        const SurfaceRange range = buffer_.clamped(ranges[k], 3);
        if (range.length > 0)
            glDrawArrays(GL_LINE_STRIP, static_cast<GLint>(range.location),
                         static_cast<GLsizei>(range.length));
        reportGLError();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace sorvane
