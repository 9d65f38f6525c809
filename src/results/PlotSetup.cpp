#include "results/PlotSetup.h"

#include "common/Log.h"
#include "results/CurrentIndexSet.h"
#include "results/SimulationData.h"

#include <array>
#include <cmath>

namespace sorvane {

namespace {

void resetChoices(PlotSetup& setup) {
    setup.clearPlot = true;
    setup.dimensions = 0;
    setup.grid.nSurfaces = 0;
    setup.grid.xQuads = 0;
    setup.grid.zQuads = 0;
    setup.labels.clear();
    setup.geometry.ranges.clear(); // the vertex storage stays for a build of the same size
    setup.colors.clear();
    setup.legendNames.clear();
    setup.thinned = false;
    setup.annotation = {};
    setup.resetCamera = false;
    setup.note.clear();
}

// A cleared plot holds no vertex data, and gives back the memory of the last one.
void clearWithNote(PlotSetup& setup, const QString& note = {}) {
    setup.clearPlot = true;
    setup.geometry.ranges.clear();
    std::vector<float>().swap(setup.geometry.vertices);
    setup.thinnedSlice = {};
    setup.colors.clear();
    setup.legendNames.clear();
    setup.note = note;
}

// Gives the axis variables their slots: the earlier in the list takes the horizontal one, the
// other the depth axis (the other way round when the axes are swapped). False when more than two
// are chosen.
bool assignAxes(std::span<const IndependentVariable> variables, bool swapAxes, PlotSetup& setup,
                const IndependentVariable*& singleValued,
                std::array<const IndependentVariable*, 2>& axes) {
    singleValued = nullptr;
    axes = {nullptr, nullptr};
    const SliceAxes chosen = sliceAxes(variables, swapAxes);
    if (chosen.tooMany)
        return false;
    const std::ptrdiff_t positions[2] = {chosen.horizontal, chosen.depth};
    for (const std::ptrdiff_t position : positions) {
        if (position < 0)
            continue;
        const IndependentVariable& v = variables[size_t(position)];
        const auto count = static_cast<int32_t>(v.stridesPerCycle());
        if (setup.dimensions == 0) {
            setup.grid.xEdges = count;
            setup.grid.xQuads = count - 1;
            setup.dimensions = 2;
        } else {
            setup.grid.zEdges = count;
            setup.grid.zQuads = count - 1;
            setup.dimensions = 3;
        }
        setup.labels.append(v.name());
        axes[setup.dimensions == 2 ? 0 : 1] = &v;
        if (v.stridesPerCycle() < 2 && !singleValued) {
            singleValued = &v;
        }
    }
    return true;
}

PlotSource sourceOf(const PlotSetupInput& input, std::vector<PlotColumn>& columns) {
    columns.clear();
    for (const PlotSurfaceChoice& d : input.dependentVariables) {
        columns.push_back({d.included, d.scale});
    }
    PlotSource source;
    source.columns = columns;
    if (input.data) {
        source.data = input.data->values;
        source.nRowsOfData = input.data->nRowsOfData;
        source.yMax = input.data->yMax;
    }
    return source;
}

// An axis along an independent variable: its first value at -1, its last at +1.
AxisScale variableAxis(const IndependentVariable& v) {
    AxisScale axis;
    axis.title = v.name();
    axis.lastPart = lastPathPart(v.name());
    axis.low = v.start();
    axis.high = v.value(v.stridesPerCycle() > 0 ? v.stridesPerCycle() - 1 : 0);
    return axis;
}

// An output's label: the last component of its path, or the whole path where another plotted
// output shares that component.
QString outputLabel(const QString& name, std::span<const PlotSurfaceChoice> dependent) {
    const QString last = lastPathPart(name);
    for (const PlotSurfaceChoice& other : dependent) {
        if (other.included && other.name != name && lastPathPart(other.name) == last)
            return name;
    }
    return last;
}

// The value axis reads the values of an output of scale 1: a value m (the plot maximum) is drawn
// at the top, 0 at the base.
AxisScale valueAxis(const PlotSetup& setup, float maximum) {
    AxisScale axis;
    axis.title = setup.annotation.legend.size() == 1 ? setup.annotation.legend.front().name
                                                     : QStringLiteral("value");
    axis.lastPart = lastPathPart(axis.title);
    axis.low = 0.0;
    axis.high = std::isfinite(maximum) && maximum > 0.0f ? double{maximum} : 1.0;
    axis.normLow = setup.dimensions == 2 ? -1.0 : 0.0;
    axis.normHigh = 1.0;
    return axis;
}

void annotate(PlotSetup& setup, const std::array<const IndependentVariable*, 2>& axes,
              const PlotSource& source, std::span<const PlotSurfaceChoice> dependent,
              const GridCells& cells) {
    PlotAnnotation& a = setup.annotation;
    a.present = true;
    a.horizontal = variableAxis(*axes[0]);
    if (setup.dimensions ==
        2) // a curve's last point stops short of the right end (make2DVertexData)
        a.horizontal.normHigh = curveAxisHigh(setup.grid.xEdges);
    a.hasDepth = setup.dimensions == 3 && axes[1];
    if (a.hasDepth)
        a.depth = variableAxis(*axes[1]);
    size_t k = 0;
    for (const PlotSurfaceChoice& d : dependent) {
        if (d.included && k < setup.colors.size())
            a.legend.push_back(
                {nameWithCells(outputLabel(d.name, dependent), cells), d.scale, setup.colors[k++]});
    }
    a.value = valueAxis(setup, plotMaximum(source));
}

QString noteFor(VertexBuildResult result) {
    switch (result) {
    case VertexBuildResult::RowOutOfData:
        return QStringLiteral("The results in memory do not match this run; run it again to plot.");
    case VertexBuildResult::TooLarge:
        return QStringLiteral("The plot is too large to draw.");
    default:
        return QStringLiteral("The plot could not be drawn.");
    }
}

// The vertex data of the slice, or of a thinned slice standing for it when it has more points
// than the resolution can show; the full index set is then never made.
VertexBuildResult buildGeometry(const PlotSetupInput& input, const PlotResolution& resolution,
                                const PlotSource& source, PlotSetup& setup) {
    setup.drawnGrid = setup.grid;
    setup.thinned = false;
    if (!needsThinning(setup.dimensions, setup.grid, resolution)) {
        setup.thinnedSlice = {};
        const IndexSet indices = makeSliceIndexSet(input.independentVariables, input.swapAxes);
        return makePlotForDimensions(setup.dimensions, setup.grid, source, indices, setup.geometry,
                                     SurfaceNormals::Smooth);
    }
    ThinnedSlice& thinned = setup.thinnedSlice;
    const VertexBuildResult result = thinSlice(
        setup.dimensions, setup.grid, source,
        SliceRows::of(input.independentVariables, setup.grid, input.swapAxes), resolution, thinned);
    if (result != VertexBuildResult::Built) {
        setup.geometry.clear();
        return result;
    }
    setup.drawnGrid = thinned.grid;
    setup.thinned = true;
    const VertexBuildResult built =
        makePlotForDimensions(setup.dimensions, thinned.grid, thinned.source, thinned.indices,
                              setup.geometry, SurfaceNormals::Smooth);
    thinned.source = {}; // it reads the caller's results, which need not outlive the call
    return built;
}

} // namespace

void computePlotSetup(const PlotSetupInput& input, PlotSetup& setup,
                      const PlotResolution& resolution) {
    resetChoices(setup);
    const IndependentVariable* singleValued = nullptr;
    std::array<const IndependentVariable*, 2> axes{};
    if (!assignAxes(input.independentVariables, input.swapAxes, setup, singleValued, axes)) {
        clearWithNote(setup, QStringLiteral("Choose at most two axis variables."));
        return;
    }
    if (setup.dimensions == 0) {
        clearWithNote(setup);
        return;
    }
    int32_t included = 0;
    for (const PlotSurfaceChoice& d : input.dependentVariables) {
        included += d.included ? 1 : 0;
    }
    setup.grid.nSurfaces = included;
    if (included == 0) {
        clearWithNote(setup);
        return;
    }
    if (singleValued) {
        // A run of no report rows has no values along the day at all.
        clearWithNote(setup,
                      singleValued->stridesPerCycle() == 0
                          ? QStringLiteral("Nothing to plot along %1: the run has no rows.")
                                .arg(singleValued->name())
                          : QStringLiteral("Nothing to plot along %1: it has a single value.")
                                .arg(singleValued->name()));
        return;
    }
    const size_t columnCount = input.dependentVariables.size();
    if (!input.data || input.data->nColumns != columnCount) {
        logLine(QStringLiteral("Plot not drawn: the results in memory hold %1 columns for %2 "
                               "dependent variables.")
                    .arg(input.data ? input.data->nColumns : 0)
                    .arg(columnCount));
        clearWithNote(setup, noteFor(VertexBuildResult::RowOutOfData));
        return;
    }

    std::vector<PlotColumn> columns;
    const PlotSource source = sourceOf(input, columns);
    setup.resetCamera = setup.dimensions == 2;
    const VertexBuildResult result = buildGeometry(input, resolution, source, setup);
    if (result != VertexBuildResult::Built) {
        clearWithNote(setup, noteFor(result));
        return;
    }
    for (const PlotSurfaceChoice& d : input.dependentVariables) {
        if (d.included) {
            setup.colors.push_back({d.color.red, d.color.green, d.color.blue, surfaceAlpha});
            setup.legendNames.append(nameWithCells(d.name, input.data->cells));
        }
    }
    annotate(setup, axes, source, input.dependentVariables, input.data->cells);
    setup.clearPlot = false;
}

PlotSetup computePlotSetup(const PlotSetupInput& input, const PlotResolution& resolution) {
    PlotSetup setup;
    computePlotSetup(input, setup, resolution);
    return setup;
}

} // namespace sorvane
