#pragma once

#include "render/RenderObserver.h"

namespace sorvane::test {

// Counts what a renderer reports: vertex buffer uploads, rebuilt numbers, titles and legends,
// and new projections.
struct RenderCounter : RenderObserver {
    int uploads = 0;
    int decorationBuilds = 0;
    int projectionUpdates = 0;

    void bufferUploaded() override { ++uploads; }
    void decorationsBuilt() override { ++decorationBuilds; }
    void projectionUpdated() override { ++projectionUpdates; }
};

} // namespace sorvane::test
