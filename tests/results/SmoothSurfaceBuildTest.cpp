// The surfaces built with smoothed normals in one walk over the grid must hold the very floats of
// a flat build smoothed afterwards: the lighting, and every pixel drawn with it, stay the same.
#include "results/PlotGeometry.h"
#include "results/PlotSetup.h"
#include "results/PlotThinning.h"
#include "results/SimulationData.h"
#include "results/SurfaceSmoothing.h"

#include "GridVariable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

using namespace sorvane;

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// The first float whose bits differ, or the size when none does. A normal summed from terms that
// are not numbers is not a number either way, but which of two such terms an addition passes on
// (and so its sign bit) is the compiler's choice of operand order, the same in neither build; it
// lights nothing, so any two of them count as the same.
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t n = 0; n < std::min(a.size(), b.size()); ++n) {
        const bool bothNotNumbers = std::isnan(a[n]) && std::isnan(b[n]);
        if (std::bit_cast<uint32_t>(a[n]) != std::bit_cast<uint32_t>(b[n]) && !bothNotNumbers)
            return n;
    }
    return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

// The flat build smoothed afterwards: the reference every smoothed build must equal.
std::vector<float> flatThenSmoothed(const PlotGrid& grid, const PlotSource& source,
                                    const IndexSet& rows) {
    PlotGeometry geometry;
    EXPECT_EQ(makePlotForDimensions(3, grid, source, rows, geometry), VertexBuildResult::Built);
    smoothSurfaceNormals(geometry.vertices, geometry.ranges, uint32_t(grid.xQuads),
                         uint32_t(grid.zQuads));
    return geometry.vertices;
}

// Huge: spikes whose cross products overflow, so that the normals of the triangles round to 0 and
// cancel out at the spikes, whose vertices keep their own triangles' normals.
enum class Values { Waves, Steps, SomeNotNumbers, NoMaximum, Huge };

struct SmoothCase {
    const char* name;
    int32_t xEdges, zEdges;
    std::vector<PlotColumn> columns;
    Values values;
};

class SmoothBuild : public testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothBuild, GivesTheFloatsOfAFlatBuildSmoothedAfterwards) {
    const SmoothCase& c = GetParam();
    const uint32_t points = uint32_t(c.xEdges) * uint32_t(c.zEdges);
    // Index rows that skip some of the data, as a slice with a held variable does.
    IndexSet rows(points);
    for (uint32_t p = 0; p < points; ++p)
        rows[p] = 2 * p + p % 2;
    const size_t width = c.columns.size();
    std::vector<float> values(size_t{2} * points * width);
    for (size_t n = 0; n < values.size(); ++n) {
        const auto r = float(n / width), column = float(n % width);
        switch (c.values) {
        case Values::Waves:
        case Values::NoMaximum:
            values[n] = std::sin(0.013f * r) * std::cos(0.7f * column + 0.002f * r) + 1.0f;
            break;
        case Values::Steps:
            values[n] = float((n * 7) % 5 / 2); // flat stretches beside steps
            break;
        case Values::Huge:
            values[n] = n % 7 == 3 ? 1e25f : 0.5f; // spikes amid flat stretches
            break;
        case Values::SomeNotNumbers:
            values[n] = n % 17 == 3 ? notANumber : n % 23 == 5 ? infinite : 0.1f * float(n % 11);
            break;
        }
    }
    std::vector<float> yMax(width, c.values == Values::NoMaximum ? -1.0f : 2.0f);
    const PlotSource source{values, 2 * points, yMax, c.columns};
    int32_t surfaces = 0;
    for (const PlotColumn& column : c.columns)
        surfaces += column.included ? 1 : 0;
    const PlotGrid grid{surfaces, c.xEdges, c.xEdges - 1, c.zEdges, c.zEdges - 1};

    const std::vector<float> expected = flatThenSmoothed(grid, source, rows);
    if (c.values == Values::Huge) {
        size_t ownNormals = 0;
        for (size_t v = 0; v < expected.size(); v += 6)
            ownNormals += expected[v] == 0.0f && expected[v + 1] == 0.0f && expected[v + 2] == 0.0f;
        ASSERT_GT(ownNormals, 0u) << "no grid point where the normals cancel out";
    }
    PlotGeometry smooth;
    smooth.vertices.assign(expected.size(), 12345.0f); // storage kept from an earlier build
    ASSERT_EQ(makePlotForDimensions(3, grid, source, rows, smooth, SurfaceNormals::Smooth),
              VertexBuildResult::Built);
    ASSERT_EQ(smooth.vertices.size(), expected.size());
    const size_t first = firstDifference(smooth.vertices, expected);
    EXPECT_EQ(first, expected.size())
        << "float " << first << " (quad " << first / 36 << ", vertex " << first % 36 / 6
        << "): " << smooth.vertices[first] << " for " << expected[first];
}

constexpr PlotColumn included{true, 1.0f};
constexpr PlotColumn leftOut{false, 1.0f};

// 149 and 173 quad rows, primes, so that the pieces the build is shared out in start and
// end inside a surface and across the change to the next whatever their size on this machine.
INSTANTIATE_TEST_SUITE_P(
    Grids, SmoothBuild,
    testing::Values(
        SmoothCase{"SharedOutInPieces", 150, 303, {included, leftOut, {true, 0.5f}}, Values::Waves},
        SmoothCase{"DepthsNoMultipleOfFour", 174, 211, {included, included}, Values::Steps},
        SmoothCase{"OneQuadRow", 2, 19, {included}, Values::Waves},
        SmoothCase{"OneQuadDeep", 19, 2, {included, included}, Values::Waves},
        SmoothCase{"OneQuad", 2, 2, {included}, Values::Steps},
        SmoothCase{"FiveDeep", 7, 6, {included}, Values::Waves},
        SmoothCase{
            "ValuesNotNumbersAndInfinite", 41, 37, {included, included}, Values::SomeNotNumbers},
        SmoothCase{"NoUsableMaximum", 30, 30, {included}, Values::NoMaximum},
        SmoothCase{"NormalsThatCancelOut", 33, 29, {included, included}, Values::Huge}),
    [](const testing::TestParamInfo<SmoothCase>& info) { return std::string(info.param.name); });

// The plot set-up draws surfaces lit smoothly, at full detail and thinned for a view.
TEST(PlotSetupSurfaces, CarryTheSmoothedNormalsAtFullDetailAndThinned) {
    constexpr uint32_t xCount = 230, zCount = 190;
    std::vector<IndependentVariable> independent{
        test::gridVariable("/Field/rate", xCount, zCount, 1),
        test::gridVariable("day", zCount, 1, 2)};
    std::vector<PlotSurfaceChoice> dependent{{"World/out", true, 1.0f, {1, 0, 0, 1}},
                                             {"World/in", true, 0.5f, {0, 1, 0, 1}}};
    SimulationData data;
    data.nRowsOfData = xCount * zCount;
    data.nColumns = 2;
    data.rowsRead = data.nRowsOfData;
    for (uint32_t r = 0; r < data.nRowsOfData; ++r) {
        data.values.push_back(std::sin(0.05f * float(r / zCount)) * std::cos(0.03f * float(r)));
        data.values.push_back(float(r % 7));
    }
    data.yMax = {1.0f, 6.0f};
    const PlotSetupInput input{independent, dependent, &data};
    const std::vector<PlotColumn> columns{{true, 1.0f}, {true, 0.5f}};
    const PlotSource source{data.values, data.nRowsOfData, data.yMax, columns};

    for (const PlotResolution resolution : {PlotResolution{}, PlotResolution{200, 120}}) {
        SCOPED_TRACE(resolution.fullDetail() ? "full detail" : "thinned");
        const PlotSetup setup = computePlotSetup(input, resolution);
        ASSERT_FALSE(setup.clearPlot);
        ASSERT_EQ(setup.thinned, !resolution.fullDetail());
        std::vector<float> expected;
        if (setup.thinned) {
            ThinnedSlice thinned;
            ASSERT_EQ(thinSlice(3, setup.grid, source, SliceRows::of(independent, setup.grid),
                                resolution, thinned),
                      VertexBuildResult::Built);
            expected = flatThenSmoothed(thinned.grid, thinned.source, thinned.indices);
        } else {
            expected = flatThenSmoothed(setup.grid, source, makeSliceIndexSet(independent));
        }
        EXPECT_EQ(firstDifference(setup.geometry.vertices, expected), expected.size());
    }
}

} // namespace
