#pragma once

#include "render/PlotFonts.h"
#include "results/PlotAnnotation.h"

namespace sorvane {

// What a plot's numbers, titles and legend are made from (the annotation, whether they are
// shown, the background they must read on), and whether they are stale: a new annotation always
// makes them so, the other settings only when they change.
class DecorationSettings {
public:
    void setAnnotation(const PlotAnnotation& annotation) {
        annotation_ = annotation;
        stale_ = true;
    }
    void setShown(bool shown) { change(shown_, shown); }
    void setBackground(PlotBackground background) { change(background_, background); }

    const PlotAnnotation& annotation() const { return annotation_; }
    bool shown() const { return shown_; }
    PlotBackground background() const { return background_; }
    PlotPalette palette() const { return plotPalette(background_); }

    // Made again (or to be made again) by the owner.
    bool stale() const { return stale_; }
    void markStale() { stale_ = true; }
    void markBuilt() { stale_ = false; }

    // Sets a setting of the owner's own; stale when it changed.
    template <typename T> void change(T& setting, const T& value) {
        if (!(setting == value))
            stale_ = true;
        setting = value;
    }

private:
    PlotAnnotation annotation_;
    bool shown_ = true;
    PlotBackground background_ = PlotBackground::Black;
    bool stale_ = true;
};

} // namespace sorvane
