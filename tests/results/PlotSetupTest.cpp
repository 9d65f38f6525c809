#include "results/PlotSetup.h"

#include "results/SimulationData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

IndependentVariable variable(const char* name, uint32_t count, uint32_t stride, uint32_t code,
                             float constant = 0.0f) {
    IndependentVariable v;
    v.setName(QString::fromLatin1(name));
    v.setStart(0.0f);
    v.setStep(1.0f);
    v.setConstant(constant);
    v.setStridesPerCycle(count);
    v.setStride(stride);
    v.setFunction(code);
    return v;
}

// Stepper S (3 values) and the day (4 values): 12 rows; two dependent variables, value(r, c) =
// r + 100 c.
struct Results {
    std::vector<IndependentVariable> independent{variable("/World/Pump/rate", 3, 4, 0),
                                                 variable("day", 4, 1, 0)};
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

TEST(PlotSetup, EarlierAxisIsHorizontalWhateverItsCode) {
    Results run;
    run.independent[0].setFunction(2);
    run.independent[1].setFunction(1);
    run.dependent[0].included = true;
    run.dependent[1].included = true;
    const PlotSetup setup = computePlotSetup(run.input());
    ASSERT_FALSE(setup.clearPlot);
    EXPECT_EQ(setup.dimensions, 3u);
    EXPECT_EQ(setup.labels,
              (QStringList{QStringLiteral("/World/Pump/rate"), QStringLiteral("day")}));
    EXPECT_EQ(setup.grid.xEdges, 3);
    EXPECT_EQ(setup.grid.xQuads, 2);
    EXPECT_EQ(setup.grid.zEdges, 4);
    EXPECT_EQ(setup.grid.zQuads, 3);
    EXPECT_FALSE(setup.resetCamera);
    EXPECT_EQ(setup.geometry.ranges, (std::vector<SurfaceRange>{{0, 36}, {36, 36}}));
    EXPECT_EQ(setup.geometry.vertices.size(), 2u * 36 * 6);
    // The first quad's far corner P11 is S's value 1 and the day's value 1: row 5.
    EXPECT_FLOAT_EQ(setup.geometry.vertices[2 * 6 + 4], 5.0f / 111.0f);
    EXPECT_EQ(setup.colors, (std::vector<PlotColor>{{1, 0, 0, 0.9f}, {0, 0.5f, 1, 0.9f}}));
}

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
    run.independent.insert(run.independent.begin(), variable("/World/Pump/size", 1, 12, 1));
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
    EXPECT_EQ(a.horizontal.coordinateOf(0.0), -1.0);
    EXPECT_EQ(a.horizontal.coordinateOf(2.0), 1.0); // the last value at the end of the axis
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
    run.independent[0].setFunction(2);
    run.independent[1].setFunction(1);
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
