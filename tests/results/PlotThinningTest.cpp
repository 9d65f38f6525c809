// Slices with more points than the picture can show are thinned before their vertex data are
// built: curves keep each bin's extremes, surfaces evenly spaced grid lines, and a slice that fits
// is built exactly as before.
#include "results/PlotThinning.h"
#include "results/PlotSetup.h"

#include "GridVariable.h"
#include "results/SimulationData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sorvane;

namespace {

using test::gridVariable;

// A stepper of `steps` values before the day of `days` values, two outputs; value(r, c) comes
// from `shape`.
struct Sweep {
    std::vector<IndependentVariable> independent;
    std::vector<PlotSurfaceChoice> dependent{{"a", true, 1.0f, {1, 0, 0, 1}},
                                             {"b", true, 0.5f, {0, 1, 0, 1}}};
    SimulationData data;
    bool swapAxes = false;

    // Rows are laid out with the day running fastest, so a row is step * days + day. The third
    // argument of gridVariable is that row stride: `days` for the stepper and 1 for the day. With
    // 300 steps of 400 days, moving one step on moves 400 rows on.
    Sweep(uint32_t steps, uint32_t days, float (*shape)(uint32_t row, uint32_t column)) {
        independent = {gridVariable("/W/rate", steps, days, 0), gridVariable("day", days, 1, 0)};
        data.nRowsOfData = steps * days;
        data.nColumns = 2;
        data.rowsRead = data.nRowsOfData;
        data.values.resize(size_t{data.nRowsOfData} * 2);
        // The maxima start at the marker for "none yet" and grow with each value written, so they
        // agree with `values`. A test that changes `values` afterwards leaves them as they were.
        data.yMax = {SimulationData::noMaximum, SimulationData::noMaximum};
        for (uint32_t r = 0; r < data.nRowsOfData; ++r) {
            for (uint32_t c = 0; c < 2; ++c) {
                const float v = shape(r, c);
                data.values[size_t{r} * 2 + c] = v;
                data.yMax[c] = std::max(data.yMax[c], v);
            }
        }
    }
    // An empty resolution, `{}`, serves as the full build in these tests, the reference that
    // thinned builds are compared with. The swap flag is read on each call, so it must be set
    // before setup().
    PlotSetup setup(PlotResolution resolution) const {
        return computePlotSetup({independent, dependent, &data, swapAxes}, resolution);
    }
};

// A slow sine between 1 and 3 for column 0, one higher for column 1, with a single-row peak at
// 7777 and a single-row trough at 3333. Picking evenly spaced rows could step over both, so they
// show whether a curve's extremes are really kept.
float wave(uint32_t row, uint32_t column) {
    return 2.0f + std::sin(0.001f * float(row)) + float(column) + (row == 7777 ? 50.0f : 0.0f) -
           (row == 3333 ? 40.0f : 0.0f);
}

// Takes one float from each vertex of one surface. A range counts vertices, not floats, hence the
// multiplication by floatsPerVertex. The callers pass offset 1 for the height of a 2D vertex, and
// 3 and 4 for x and height of a 3D one. A surface that has no range makes at() throw.
std::vector<float> heights(const PlotSetup& setup, size_t surface, int floatsPerVertex,
                           int offset) {
    const SurfaceRange range = setup.geometry.ranges.at(surface);
    std::vector<float> ys;
    for (uint32_t v = range.location; v < range.location + range.length; ++v)
        ys.push_back(setup.geometry.vertices[size_t{v} * floatsPerVertex + offset]);
    return ys;
}

} // namespace

TEST(PlotThinning, ACurveWithMorePointsThanTwoAPixelKeepsEachBinsExtremesInOrder) {
    Sweep sweep(1, 10000, wave);
    // The day goes along the axis and the rate, which has one value, keeps code 0, so the slice is
    // a curve of 10,000 points.
    sweep.independent[1].setFunction(1);
    const PlotSetup full = sweep.setup({});
    // 100 pixels across at two points each allow 200 points, so each of the 100 bins covers 10,000
    // / 100 = 100 rows.
    const PlotSetup thin = sweep.setup({100, 80});
    ASSERT_FALSE(full.clearPlot);
    ASSERT_FALSE(thin.clearPlot);
    EXPECT_FALSE(full.thinned);
    EXPECT_TRUE(thin.thinned);
    EXPECT_EQ(thin.grid.xEdges, 10000) << "the slice's own counters stay";
    EXPECT_EQ(thin.drawnGrid.xEdges, 200);
    ASSERT_EQ(thin.geometry.ranges.size(), 2u);
    // Both outputs share one vertex buffer: the first takes vertices 0 to 199 and the second
    // starts at 200.
    EXPECT_EQ(thin.geometry.ranges[1], (SurfaceRange{200, 200}));
    EXPECT_EQ(thin.geometry.vertices.size(), 2u * 200 * floatsPer2DVertex);

    for (size_t s = 0; s < 2; ++s) {
        const std::vector<float> all = heights(full, s, floatsPer2DVertex, 1);
        const std::vector<float> kept = heights(thin, s, floatsPer2DVertex, 1);
        // The peak and the trough survive, at the same height.
        EXPECT_EQ(*std::max_element(kept.begin(), kept.end()),
                  *std::max_element(all.begin(), all.end()));
        EXPECT_EQ(*std::min_element(kept.begin(), kept.end()),
                  *std::min_element(all.begin(), all.end()));
        // The two extremes of a bin must stay in row order, or the line would run backwards.
        // minmax_element returns iterators, so comparing them compares positions, not heights. Bin
        // 33 covers rows 3300 to 3399 and keeps rows 3300 and 3333; bin 77 keeps rows 7700 and
        // 7777.
        for (size_t b = 0; b < 100; ++b) {
            const auto first = all.begin() + b * 100;
            const auto [low, high] = std::minmax_element(first, first + 100);
            const bool lowFirst = low <= high;
            EXPECT_EQ(kept[2 * b], lowFirst ? *low : *high) << "bin " << b;
            EXPECT_EQ(kept[2 * b + 1], lowFirst ? *high : *low) << "bin " << b;
        }
    }
    // The curve still spans the whole axis.
    EXPECT_EQ(thin.geometry.vertices.front(), full.geometry.vertices.front());
}

TEST(PlotThinning, ASurfaceKeepsEvenlySpacedGridLinesWithItsCornersAndHeights) {
    Sweep sweep(300, 400, wave);
    sweep.independent[0].setFunction(1);
    sweep.independent[1].setFunction(2);
    // The limit on each axis is half the first resolution number here: 200 gives 100 grid lines,
    // for 300 steps as well as for 400 days.
    const PlotSetup thin = sweep.setup({200, 100});
    ASSERT_FALSE(thin.clearPlot);
    ASSERT_TRUE(thin.thinned);
    EXPECT_EQ(thin.drawnGrid.xEdges, 100);
    EXPECT_EQ(thin.drawnGrid.zEdges, 100);
    // 100 grid lines enclose 99 quads a side. Each quad is two triangles, six vertices of six
    // floats, which makes 36 floats, and there are two surfaces.
    EXPECT_EQ(thin.geometry.vertices.size(), 2u * 99 * 99 * 36);

    const PlotSetup full = sweep.setup({});
    // The position is read from the fourth float of the vertex on, the same place heights() reads
    // with offsets 3 and 4.
    const auto corner = [](const PlotSetup& setup, size_t vertex) {
        const float* p = &setup.geometry.vertices[vertex * floatsPer3DVertex + 3];
        return std::vector<float>{p[0], p[1], p[2]};
    };
    // The first quad's first corner and the last quad's far corner are the slice's own.
    EXPECT_EQ(corner(thin, 0), corner(full, 0));
    // Within the last quad the fifth of the six vertices is the far corner, hence the 2 taken off
    // the vertex count: 58,804 in the thinned build and 715,804 in the full one. These indexes
    // address the first surface only.
    EXPECT_EQ(corner(thin, 99 * 99 * 6 - 2), corner(full, 299 * 399 * 6 - 2));
    for (const float x : heights(thin, 1, floatsPer3DVertex, 3)) {
        ASSERT_GE(x, -1.0f);
        ASSERT_LE(x, 1.0f);
    }
    // Each kept height is the slice's height at a kept grid line: one of the full build's.
    std::vector<float> all = heights(full, 0, floatsPer3DVertex, 4);
    // Sorting lets each kept height be looked up by binary search. The match is exact, without a
    // tolerance, so a height averaged or interpolated between rows would be noticed.
    std::sort(all.begin(), all.end());
    for (const float y : heights(thin, 0, floatsPer3DVertex, 4))
        ASSERT_TRUE(std::binary_search(all.begin(), all.end(), y)) << y;
}

// With the axes swapped (the day across) the thinned surface still has the full one's corners
// and heights, along the axes chosen.
TEST(PlotThinning, AThinnedSurfaceFollowsSwappedAxes) {
    Sweep sweep(300, 400, wave);
    sweep.independent[0].setFunction(2);
    sweep.independent[1].setFunction(1);
    // The day has code 1 here and the rate code 2, so with the swap the later variable runs
    // across. The full grid is then 400 by 300 instead of 300 by 400.
    sweep.swapAxes = true;
    const PlotSetup thin = sweep.setup({200, 100});
    const PlotSetup full = sweep.setup({});
    ASSERT_TRUE(thin.thinned);
    EXPECT_EQ(thin.labels, (QStringList{QStringLiteral("day"), QStringLiteral("/W/rate")}));
    EXPECT_EQ(full.grid.xEdges, 400);
    EXPECT_EQ(full.grid.zEdges, 300);
    const auto corner = [](const PlotSetup& setup, size_t vertex) {
        const float* p = &setup.geometry.vertices[vertex * floatsPer3DVertex + 3];
        return std::vector<float>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(corner(thin, 0), corner(full, 0));
    EXPECT_EQ(corner(thin, 99 * 99 * 6 - 2), corner(full, 399 * 299 * 6 - 2));
    // The full build's second vertex lies one depth step in: rate 1 on day 1, row 400.
    const float top = std::max(sweep.data.yMax[0], sweep.data.yMax[1]);
    // Heights are divided by the larger maximum of the two outputs, about 54, which comes from the
    // peak in the second column. Row 400 holds about 2.39, so its vertex stands at about 0.044.
    EXPECT_FLOAT_EQ(full.geometry.vertices[1 * floatsPer3DVertex + 4], wave(400, 0) * (1.0f / top));
    std::vector<float> all = heights(full, 0, floatsPer3DVertex, 4);
    std::sort(all.begin(), all.end());
    for (const float y : heights(thin, 0, floatsPer3DVertex, 4))
        ASSERT_TRUE(std::binary_search(all.begin(), all.end(), y)) << y;
}

TEST(PlotThinning, OnlyTheAxisWithTooManyPointsIsThinned) {
    Sweep sweep(50, 3000, wave);
    sweep.independent[0].setFunction(1);
    sweep.independent[1].setFunction(2);
    // Half of 800 is 400: the 3,000 days are cut to that many lines while the 50 steps, already
    // below it, all stay.
    const PlotSetup thin = sweep.setup({800, 600});
    ASSERT_TRUE(thin.thinned);
    EXPECT_EQ(thin.drawnGrid.xEdges, 50);
    EXPECT_EQ(thin.drawnGrid.zEdges, 400);
}

TEST(PlotThinning, ASliceThePictureCanShowIsBuiltExactlyAsAtFullDetail) {
    Sweep sweep(30, 40, wave);
    sweep.independent[0].setFunction(1);
    sweep.independent[1].setFunction(2);
    const PlotSetup fits = sweep.setup({800, 600});
    const PlotSetup full = sweep.setup({});
    EXPECT_FALSE(fits.thinned);
    EXPECT_EQ(fits.geometry.vertices, full.geometry.vertices);
    EXPECT_EQ(fits.geometry.ranges, full.geometry.ranges);
    // Holding the rate leaves a curve of 40 days. At two points a pixel, 20 pixels have room for
    // just 40, so this tests the limit itself.
    sweep.independent[0].setFunction(0);
    EXPECT_EQ(sweep.setup({20, 10}).geometry.vertices, sweep.setup({}).geometry.vertices);
}

// The rows worked out from the strides are the index set's, whichever variables are held.
TEST(PlotThinning, SliceRowsFromTheStridesMatchTheIndexSet) {
    // Code 0 holds a variable at its entry in `held`; the codes 1 and 2 lay it along an axis of
    // the slice.
    struct Case {
        const char* what;
        std::vector<uint32_t> codes;
        std::vector<float> held;
        bool swap = false;
    };
    const std::vector<Case> cases = {
        {"day alone", {0, 0, 1}, {2, 1, 0}},
        {"first stepper alone", {1, 0, 0}, {0, 3, 5}},
        {"steppers as a surface", {1, 2, 0}, {0, 0, 4}},
        {"stepper and day", {0, 1, 2}, {3, 0, 0}},
        {"codes the other way round", {0, 2, 1}, {3, 0, 0}},
        {"the day across, a stepper in depth", {0, 2, 1}, {3, 0, 0}, true},
        {"the later stepper across", {2, 1, 0}, {0, 0, 4}, true},
        {"held value beyond the range", {0, 1, 0}, {99, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<IndependentVariable> vars{gridVariable("s", 5, 42, c.codes[0], c.held[0]),
                                              gridVariable("t", 6, 7, c.codes[1], c.held[1]),
                                              gridVariable("day", 7, 1, c.codes[2], c.held[2])};
        PlotGrid grid;
        const SliceAxes axes = sliceAxes(vars, c.swap);
        grid.xEdges = int32_t(vars[size_t(axes.horizontal)].stridesPerCycle());
        // A slice along one variable has no depth axis, which sliceAxes reports as a negative
        // index. zEdges then keeps its default and the depth counts as 1 below.
        if (axes.depth >= 0)
            grid.zEdges = int32_t(vars[size_t(axes.depth)].stridesPerCycle());
        const SliceRows rows = SliceRows::of(vars, grid, c.swap);
        EXPECT_TRUE(rows.isArithmetic()) << c.what;
        const IndexSet set = makeSliceIndexSet(vars, c.swap);
        const uint64_t depth = axes.depth >= 0 ? uint64_t(grid.zEdges) : 1;
        ASSERT_EQ(set.size(), uint64_t(grid.xEdges) * depth) << c.what;
        // Depth runs fastest in the index set. For "stepper and day" the depth is 7, so position 9
        // is column 1, depth 2. The size was asserted first, so set[p] stays within range.
        for (uint64_t p = 0; p < set.size(); ++p)
            ASSERT_EQ(rows.at(p / depth, p % depth), set[p]) << c.what << " position " << p;
    }
    // Strides that overlap are left to the index set itself.
    const std::vector<IndependentVariable> overlapping{gridVariable("s", 5, 2, 1),
                                                       gridVariable("day", 7, 1, 2)};
    const SliceRows fallback = SliceRows::of(overlapping, {1, 5, 4, 7, 6});
    EXPECT_FALSE(fallback.isArithmetic());
    EXPECT_EQ(fallback.positions(), makeCurrentIndexSet(overlapping).size());
}

TEST(PlotThinning, RowsBeyondTheDataClearThePlotWithANote) {
    Sweep sweep(400, 500, wave);
    sweep.independent[0].setFunction(1);
    sweep.independent[1].setFunction(2);
    // Half the values go but nRowsOfData still says 200,000, so the slice points at rows from
    // 100,000 on that have no values.
    sweep.data.values.resize(sweep.data.values.size() / 2);
    test::LogCapture log;
    const PlotSetup setup = sweep.setup({100, 100});
    EXPECT_TRUE(setup.clearPlot);
    EXPECT_FALSE(setup.note.isEmpty());
    EXPECT_TRUE(setup.geometry.vertices.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("beyond"))) << log.lines().join('\n').toStdString();
}
