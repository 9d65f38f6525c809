#pragma once

#include "engine/RunText.h"

#include <cstdint>

namespace sorvane {

// Where a sweep's lines go, in row order and from one thread at a time.
class RunWriter {
public:
    virtual ~RunWriter() = default;
    // Appends formatted lines. Raises EngineError when a write failed.
    virtual void write(const RunText& text) = 0;
    // Every line of `run` (and of every run before it) has been written.
    virtual void runFinished(uint32_t run) { (void)run; }
};

} // namespace sorvane
