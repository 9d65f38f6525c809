#pragma once

#include "results/SurfaceRange.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// A plot's vertices in one static GL buffer, with the ranges drawn from it. Every call that
// creates, reads or deletes the buffer expects the owner's context to be current; release() must
// run before the context goes, the destructor only lets go of what is left.
class PlotVertexBuffer {
public:
    PlotVertexBuffer() = default;
    ~PlotVertexBuffer();
    PlotVertexBuffer(const PlotVertexBuffer&) = delete;
    PlotVertexBuffer& operator=(const PlotVertexBuffer&) = delete;

    // Replaces the buffer with size floats copied from data once; no ranges leaves it empty
    // without reading data, and missing data uploads nothing rather than reading through null.
    // True when a buffer was uploaded.
    bool upload(const float* data, uint32_t size, std::optional<std::vector<SurfaceRange>> ranges);
    // Deletes the buffer and forgets the ranges.
    void release();

    const std::optional<std::vector<SurfaceRange>>& ranges() const { return ranges_; }
    // The uploaded floats, read back from the buffer.
    std::vector<float> readBack() const;
    uint32_t name() const { return name_; }
    // Range k cut to the vertices the buffer holds at floatsPerVertex floats each: a range past
    // them would make GL read outside the buffer.
    SurfaceRange clamped(const SurfaceRange& range, uint32_t floatsPerVertex) const;

private:
    void deleteBuffer();

    uint32_t name_ = 0;
    uint32_t size_ = 0;
    std::optional<std::vector<SurfaceRange>> ranges_;
};

} // namespace sorvane
