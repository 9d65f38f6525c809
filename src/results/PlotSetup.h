#pragma once

#include "results/IndependentVariable.h"
#include "results/PlotAnnotation.h"
#include "results/PlotGeometry.h"
#include "results/PlotThinning.h"
#include "results/SurfaceRange.h" // plain value types shared with the plot view

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

struct SimulationData;

// A dependent variable as the plot set-up sees it: whether it is plotted, its value factor and
// its colour (red, green and blue are used; its alpha is not).
struct PlotSurfaceChoice {
    QString name;
    bool included = false;
    float scale = 1.0f;
    PlotColor color;
};

// The alpha every surface is drawn with, so that overlapping surfaces stay visible.
constexpr float surfaceAlpha = 0.9f;

// What the plot view is to be given after a change of the user's plot choices.
struct PlotSetup {
    // True: hand the view no surfaces (an empty range list) and leave its dimensions, labels
    // and colours as they are. False: give it dimensions, labels, the vertex data and colours.
    bool clearPlot = true;
    uint32_t dimensions = 0; // 0, 2 (one axis variable) or 3 (two)
    PlotGrid grid;           // xEdges and zEdges keep their values until a new axis sets them
    // The grid the vertex data were built over: the slice's own, or a smaller one standing for it
    // when the slice had more points than the resolution asked for can show.
    PlotGrid drawnGrid;
    bool thinned = false;
    QStringList labels;            // names of the axis variables, horizontal first
    PlotGeometry geometry;         // vertex data and one range per surface
    std::vector<PlotColor> colors; // one per surface, alpha surfaceAlpha
    QStringList legendNames;       // one per surface: the dependent variables' names
    PlotAnnotation annotation;     // the axes' titles and value ranges, and the legend
    bool resetCamera = false;      // a 2-D build puts the camera back to its start position
    QString note;                  // why nothing is drawn, for the status line; empty otherwise
    // The thinned slice the vertex data were last built from, kept so that a rebuild of the same
    // size reuses its storage.
    ThinnedSlice thinnedSlice;
};

struct PlotSetupInput {
    std::span<const IndependentVariable> independentVariables;
    std::span<const PlotSurfaceChoice> dependentVariables;
    const SimulationData* data = nullptr; // none before the first reading
    bool swapAxes = false; // the later of two axis variables runs across instead of the earlier
};

// Works out the plot for the current choices. The earlier axis variable in the list is the
// horizontal one whatever its code (codes 1 and 2 only say that a variable is an axis), unless
// `swapAxes` asks for the later one; variables with code 0 are held. No axis variable or no
// included dependent variable clears the plot without a note. An axis variable with a single
// value still takes its slot, but gives no curve or surface, so the plot is cleared with a note.
// Data that do not match the variables clear the plot with a note and one log line. A slice with
// more points than `resolution` (what the plot is drawn into) can show is thinned first
// (PlotThinning), so the vertex data stay the size of the picture; the default resolution builds
// every point.
// `setup` is overwritten. Keeping one PlotSetup between calls lets a rebuild of the same size
// refill the vertex storage in place instead of allocating and zeroing it again; a cleared plot
// releases that storage.
void computePlotSetup(const PlotSetupInput& input, PlotSetup& setup,
                      const PlotResolution& resolution = {});
PlotSetup computePlotSetup(const PlotSetupInput& input, const PlotResolution& resolution = {});

} // namespace sorvane
