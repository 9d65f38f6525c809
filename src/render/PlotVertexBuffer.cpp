/*
 * Holds a plot's vertices in one GL buffer beside the ranges drawn from it. An upload drops the
 * old buffer before storing a new float count, and that count bounds both the read-back and the
 * cutting of ranges.
 */
#include "render/PlotVertexBuffer.h"

#include "render/GLHeaders.h"
#include "render/ReportGLError.h"

#include <algorithm>

namespace sorvane {

PlotVertexBuffer::~PlotVertexBuffer() {
    release();
}

void PlotVertexBuffer::deleteBuffer() {
    if (name_ != 0) {
        glDeleteBuffers(1, &name_);
        name_ = 0;
    }
    size_ = 0;
}

void PlotVertexBuffer::release() {
    deleteBuffer();
    ranges_.reset();
}

bool PlotVertexBuffer::upload(const float* data, uint32_t size,
                              std::optional<std::vector<SurfaceRange>> ranges) {
    deleteBuffer();
    ranges_ = std::move(ranges);
    if (!ranges_)
        return false;
    glGenBuffers(1, &name_);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    // With null data GL would only reserve storage, so a count of 0 keeps later reads off
    // undefined floats.
    size_ = data ? size : 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size_) * 4, data, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    reportGLError();
    return true;
}

std::vector<float> PlotVertexBuffer::readBack() const {
    std::vector<float> data(size_);
    if (name_ == 0 || data.empty())
        return data;
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size()) * 4, data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    reportGLError();
    return data;
}

// With 90 floats at 6 each there are 15 vertices, so a range of 8 from vertex 10 is cut to 5. The
// start is checked first because the unsigned subtraction would wrap. floatsPerVertex must not be
// 0.
SurfaceRange PlotVertexBuffer::clamped(const SurfaceRange& range, uint32_t floatsPerVertex) const {
    const uint32_t vertices = size_ / floatsPerVertex;
    if (range.location >= vertices)
        return {range.location, 0};
    return {range.location, std::min(range.length, vertices - range.location)};
}

} // namespace sorvane
