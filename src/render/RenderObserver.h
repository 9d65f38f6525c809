#pragma once

namespace sorvane {

// Told of the costly steps a renderer takes, for whoever watches what a frame costs: a vertex
// buffer upload, a rebuild of the numbers, titles and legend, a new projection. Each happens on
// the renderer's thread with its context current; an observer only takes note.
class RenderObserver {
public:
    virtual ~RenderObserver() = default;

    virtual void bufferUploaded() {}
    virtual void decorationsBuilt() {}
    virtual void projectionUpdated() {}
};

} // namespace sorvane
