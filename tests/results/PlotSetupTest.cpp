#include "results/PlotSetup.h"

#include "GridVariable.h"
#include "results/SimulationData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

using test::gridVariable;

// Stepper S (3 values) and the day (4 values): 12 rows; two dependent variables, value(r, c) =
// r + 100 c.
struct Results {
    std::vector<IndependentVariable> independent{gridVariable("/World/Pump/rate", 3, 4, 0),
                                                 gridVariable("day", 4, 1, 0)};
    std::vector<PlotSurfaceChoice> dependent{{"World/Pump/flow", false, 1.0f, {1, 0, 0, 1}},
                                             {"World/level", false, 1.0f, {0, 0.5f, 1, 1}}};
    SimulationData data;

    Results() {
        data.nRowsOfData = 12;
        data.nColumns = 2;
        data.rowsRead = 12;
        for (uint32_t r = 0; r < 12; ++r) {
            data.values.push_back(float(r));
            data.values.push_back(float(r + 100));
        }
        data.yMax = {11.0f, 111.0f};
    }
    PlotSetupInput input() const { return {independent, dependent, &data}; }
};

TEST(PlotSetup, AllHeldClearsEvenWithIncludedVariables) {
    Results run;
    run.dependent[0].included = true;
    const PlotSetup setup = computePlotSetup(run.input());
    EXPECT_TRUE(setup.clearPlot);
    EXPECT_TRUE(setup.geometry.ranges.empty());
    EXPECT_TRUE(setup.note.isEmpty());
}

TEST(PlotSetup, NoIncludedVariableClears) {
    Results run;
    run.independent[1].setFunction(1);
    const PlotSetup setup = computePlotSetup(run.input());
    EXPECT_TRUE(setup.clearPlot);
    EXPECT_EQ(setup.grid.nSurfaces, 0);
    EXPECT_TRUE(setup.note.isEmpty());
}

TEST(PlotSetup, NoIndependentVariablesClear) {
    Results run;
    run.independent.clear();
    run.dependent[0].included = true;
    EXPECT_TRUE(computePlotSetup(run.input()).clearPlot);
}

TEST(PlotSetup, DayAloneGivesATwoDimensionalPlot) {
    Results run;
    run.independent[0].setConstant(2.0f); // S held at its last value: rows 8 ... 11
    run.independent[1].setFunction(1);
    run.dependent[1].included = true;
    const PlotSetup setup = computePlotSetup(run.input());
    ASSERT_FALSE(setup.clearPlot);
    EXPECT_EQ(setup.dimensions, 2u);
    EXPECT_EQ(setup.labels, QStringList{QStringLiteral("day")});
    EXPECT_EQ(setup.grid.xEdges, 4);
    EXPECT_EQ(setup.grid.nSurfaces, 1);
    EXPECT_TRUE(setup.resetCamera);
    ASSERT_EQ(setup.geometry.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(setup.geometry.vertices[1], 108.0f / 111.0f * 2.0f - 1.0f);
    EXPECT_EQ(setup.geometry.ranges, (std::vector<SurfaceRange>{{0, 4}}));
    EXPECT_EQ(setup.colors, (std::vector<PlotColor>{{0, 0.5f, 1, 0.9f}}));
}

// The axis variable earlier in the list runs horizontally whichever code it carries; with the
// axes swapped the day runs across and the rows are read across S's cycles.
struct AxisChoiceCase {
    const char* name;
    uint32_t rateCode;
    uint32_t dayCode;
    bool swap;
    const char* horizontal;
    const char* depth;
    int32_t xEdges;
    int32_t zEdges;
    float p01Row; // the first quad's corner at horizontal value 0, depth value 1
    float p10Row; // ... at horizontal value 1, depth value 0
};

class PlotSetupAxisChoice : public ::testing::TestWithParam<AxisChoiceCase> {};

TEST_P(PlotSetupAxisChoice, TheEarlierAxisRunsHorizontallyUnlessSwapped) {
    const AxisChoiceCase& c = GetParam();
    Results run;
    run.independent[0].setFunction(c.rateCode);
    run.independent[1].setFunction(c.dayCode);
    run.dependent[0].included = true;
    run.dependent[1].included = true;
    PlotSetupInput input = run.input();
    input.swapAxes = c.swap;
    const PlotSetup setup = computePlotSetup(input);
    ASSERT_FALSE(setup.clearPlot);
    EXPECT_EQ(setup.dimensions, 3u);
    EXPECT_EQ(setup.labels,
              (QStringList{QString::fromLatin1(c.horizontal), QString::fromLatin1(c.depth)}));
    EXPECT_EQ(setup.annotation.horizontal.title, QString::fromLatin1(c.horizontal));
    EXPECT_EQ(setup.annotation.depth.title, QString::fromLatin1(c.depth));
    EXPECT_EQ(setup.grid.xEdges, c.xEdges);
    EXPECT_EQ(setup.grid.xQuads, c.xEdges - 1);
    EXPECT_EQ(setup.grid.zEdges, c.zEdges);
    EXPECT_EQ(setup.grid.zQuads, c.zEdges - 1);
    EXPECT_FALSE(setup.resetCamera);
    const uint32_t quads = uint32_t(c.xEdges - 1) * uint32_t(c.zEdges - 1) * 6;
    EXPECT_EQ(setup.geometry.ranges, (std::vector<SurfaceRange>{{0, quads}, {quads, quads}}));
    EXPECT_EQ(setup.geometry.vertices.size(), 2u * quads * 6);
    // Vertices 1 and 5 of the first quad, then the far corner of the second surface's last quad
    // (both axes at their last value: row 11).
    EXPECT_FLOAT_EQ(setup.geometry.vertices[1 * 6 + 4], c.p01Row / 111.0f);
    EXPECT_FLOAT_EQ(setup.geometry.vertices[5 * 6 + 4], c.p10Row / 111.0f);
    EXPECT_FLOAT_EQ(setup.geometry.vertices[(2 * quads - 4) * 6 + 4], 111.0f / 111.0f);
    EXPECT_EQ(setup.colors, (std::vector<PlotColor>{{1, 0, 0, 0.9f}, {0, 0.5f, 1, 0.9f}}));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PlotSetupAxisChoice,
    ::testing::Values(
        // S (stride 4) horizontal, the day in depth: the list's own order.
        AxisChoiceCase{"RateOneDayTwo", 1, 2, false, "/World/Pump/rate", "day", 3, 4, 1, 4},
        // S with code 2 and the day with code 1: still S across, its name first.
        AxisChoiceCase{"RateTwoDayOne", 2, 1, false, "/World/Pump/rate", "day", 3, 4, 1, 4},
        // Both given the same code (only a hand-made list can do that): list order.
        AxisChoiceCase{"SameCode", 2, 2, false, "/World/Pump/rate", "day", 3, 4, 1, 4},
        // Swapped: the day horizontal, S in depth, position (i, k) is row 4k + i, whatever the
        // codes.
        AxisChoiceCase{"SwappedRateOneDayTwo", 1, 2, true, "day", "/World/Pump/rate", 4, 3, 4, 1},
        AxisChoiceCase{"SwappedRateTwoDayOne", 2, 1, true, "day", "/World/Pump/rate", 4, 3, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotSetup, ColoursBelongToIncludedVariablesOnly) {
    Results run;
    run.independent[1].setFunction(2);
    run.dependent[0].included = true;
    run.dependent[0].color = {1, 0, 0, 0.25f}; // the stored alpha is not used
    const PlotSetup setup = computePlotSetup(run.input());
    ASSERT_FALSE(setup.clearPlot);
    EXPECT_EQ(setup.colors, (std::vector<PlotColor>{{1, 0, 0, 0.9f}}));
    EXPECT_EQ(setup.legendNames, QStringList{QStringLiteral("World/Pump/flow")});
}

TEST(PlotSetup, SingleValuedAxisKeepsItsSlotAndClearsWithANote) {
    Results run;
    run.independent.insert(run.independent.begin(), gridVariable("/World/Pump/size", 1, 12, 1));
    run.independent[2].setFunction(2);
    run.dependent[0].included = true;
    const PlotSetup setup = computePlotSetup(run.input());
    EXPECT_TRUE(setup.clearPlot);
    EXPECT_EQ(setup.dimensions, 3u);
    EXPECT_EQ(setup.grid.xEdges, 1);
    EXPECT_EQ(setup.grid.zEdges, 4);
    EXPECT_TRUE(setup.note.contains(QStringLiteral("/World/Pump/size")));
}

TEST(PlotSetup, DataOfAnotherShapeAreNotIndexed) {
    Results run;
    run.independent[1].setFunction(1);
    run.dependent[0].included = true;
    run.independent[0].setStridesPerCycle(30); // the new run has more rows than the data held
    run.independent[0].setConstant(20.0f);
    test::LogCapture log;
    const PlotSetup setup = computePlotSetup(run.input());
    EXPECT_TRUE(setup.clearPlot);
    EXPECT_TRUE(setup.geometry.vertices.empty());
    EXPECT_FALSE(setup.note.isEmpty());
    EXPECT_EQ(log.lines().size(), 1);

    Results columns;
    columns.independent[1].setFunction(1);
    columns.dependent[0].included = true;
    columns.dependent.push_back({"World/extra", true, 1.0f, {}});
    log.clear();
    EXPECT_TRUE(computePlotSetup(columns.input()).clearPlot);
    EXPECT_EQ(log.lines().size(), 1);

    Results none;
    none.independent[1].setFunction(1);
    none.dependent[0].included = true;
    log.clear();
    EXPECT_TRUE(computePlotSetup({none.independent, none.dependent, nullptr}).clearPlot);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(PlotSetup, ReusedSetupKeepsTheLastEdgesAndStorage) {
    Results run;
    run.independent[0].setFunction(1);
    run.independent[1].setFunction(2);
    run.dependent[0].included = true;
    PlotSetup setup;
    computePlotSetup(run.input(), setup);
    ASSERT_FALSE(setup.clearPlot);
    const float* storage = setup.geometry.vertices.data();
    run.independent[1].setFunction(0);
    computePlotSetup(run.input(), setup);
    ASSERT_FALSE(setup.clearPlot);
    EXPECT_EQ(setup.dimensions, 2u);
    EXPECT_EQ(setup.grid.zQuads, 0);
    EXPECT_EQ(setup.grid.zEdges, 4); // kept from the last 3-D set-up
    EXPECT_EQ(setup.geometry.vertices.data(), storage);
    EXPECT_EQ(setup.geometry.vertices.size(), 3u * 3);

    // Clearing gives the storage back.
    run.independent[0].setFunction(0);
    computePlotSetup(run.input(), setup);
    EXPECT_TRUE(setup.clearPlot);
    EXPECT_EQ(setup.geometry.vertices.capacity(), 0u);
    EXPECT_TRUE(setup.geometry.ranges.empty());
}

} // namespace

TEST(PlotAnnotation, TwoDimensionalAxesReadTheVariablesAndTheValues) {
    Results run;
    run.independent[0].setFunction(1); // S: values 0, 1, 2 along the horizontal axis
    run.dependent[0].included = true;
    run.dependent[1].included = true;
    run.dependent[1].scale = 10.0f;
    const PlotSetup setup = computePlotSetup(run.input());
    ASSERT_FALSE(setup.clearPlot);
    const PlotAnnotation& a = setup.annotation;
    ASSERT_TRUE(a.present);
    EXPECT_FALSE(a.hasDepth);
    EXPECT_EQ(a.horizontal.title, QStringLiteral("/World/Pump/rate"));
    EXPECT_EQ(a.horizontal.lastPart, QStringLiteral("rate"));
    // Three values at -1, -1/3 and 1/3, where the curve's points are: the last stops short of +1.
    for (int j = 0; j < 3; ++j) {
        const float x = setup.geometry.vertices[size_t(j) * 3];
        EXPECT_NEAR(a.horizontal.coordinateOf(double(j)), x, 1e-6) << j;
        EXPECT_NEAR(a.horizontal.valueAt(x), double(j), 1e-6) << j;
    }
    EXPECT_NEAR(a.horizontal.coordinateOf(2.0), 1.0 / 3.0, 1e-9);
    // Two outputs: the value axis is "value", 0 … the plot maximum 111 over −1 … 1.
    EXPECT_EQ(a.value.title, QStringLiteral("value"));
    EXPECT_EQ(a.value.coordinateOf(0.0), -1.0);
    EXPECT_EQ(a.value.coordinateOf(111.0), 1.0);
    ASSERT_EQ(a.legend.size(), 2u);
    EXPECT_EQ(a.legend[0].text(), QStringLiteral("flow"));
    EXPECT_EQ(a.legend[1].text(), QStringLiteral("level × 10"));
    EXPECT_EQ(a.legend[1].color, setup.colors[1]);
    // The value axis agrees with the geometry: the first curve's last point is 11 of 111.
    const float lastY = setup.geometry.vertices[2 * 3 + 1];
    EXPECT_NEAR(a.value.valueAt(lastY), run.data.value(8, 0), 1e-4);
}

TEST(PlotAnnotation, ThreeDimensionalAxesAndASingleOutputNameTheValueAxis) {
    Results run;
    run.independent[0].setFunction(1);
    run.independent[1].setFunction(2);
    run.dependent[1].included = true;
    const PlotSetup setup = computePlotSetup(run.input());
    ASSERT_FALSE(setup.clearPlot);
    const PlotAnnotation& a = setup.annotation;
    ASSERT_TRUE(a.hasDepth);
    EXPECT_EQ(a.horizontal.title, QStringLiteral("/World/Pump/rate"));
    EXPECT_EQ(a.depth.title, QStringLiteral("day"));
    EXPECT_EQ(a.depth.high, 3.0);
    EXPECT_EQ(a.value.title, QStringLiteral("level"));
    EXPECT_EQ(a.value.coordinateOf(0.0), 0.0);
    EXPECT_EQ(a.value.coordinateOf(111.0), 1.0);
}

TEST(PlotAnnotation, AClearedPlotCarriesNone) {
    Results run;
    run.dependent[0].included = true;
    EXPECT_FALSE(computePlotSetup(run.input()).annotation.present);
}

TEST(PlotAnnotation, OutputsSharingALastNameKeepTheirWholePaths) {
    Results run;
    run.dependent[0].name = QStringLiteral("World/Pump/level");
    run.dependent[0].included = true;
    run.dependent[1].included = true;
    run.independent[1].setFunction(1);
    const PlotSetup setup = computePlotSetup(run.input());
    ASSERT_EQ(setup.annotation.legend.size(), 2u);
    EXPECT_EQ(setup.annotation.legend[0].name, QStringLiteral("World/Pump/level"));
    EXPECT_EQ(setup.annotation.legend[1].name, QStringLiteral("World/level"));
}
