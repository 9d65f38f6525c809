/*
 * Checks how outputs made of a grid of cells are read, named and drawn, and how surface normals
 * are smoothed. Dimension text becomes a GridCells, whose optional chosen cell decides between a
 * sum and a single cell; the reader, the plot setup and the slice CSV are each tested for
 * following that choice. The smoothing tests build triangle vertices by hand, normal first and
 * then position, and pass them to smoothSurfaceNormals. The last test compares its result bit for
 * bit with a plain single-threaded reference kept here.
 */
#include "results/GridCells.h"
#include "results/PlotSetup.h"
#include "results/ResultsFileReader.h"
#include "results/SimulationData.h"
#include "results/SliceCsv.h"
#include "results/SurfaceSmoothing.h"

#include "ResultsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

using namespace sorvane;

namespace {

// Two rows of a 2 × 2 grid as the engine writes them: the cells of {0,0}, {1,0}, {0,1}, {1,1}.
const QByteArray kGridFile = "row\tday\tyield\tgrain\n"
                             "0\t1\t{0.8, 2.4, 4.8, 6.5}\t{1, 2, 3, 4}\n"
                             "1\t2\t{1.5, 2.5, 3.5, 7.5}\t{10, 20, 30, 40}\n";

TEST(GridCells, TheDimensionsNameTheCellsAndTheChoiceSaysWhatTheNumbersAre) {
    struct Case {
        const char* dimensions;
        std::optional<GridCell> chosen;
        uint32_t count;
        // Row-major index of the chosen cell, first index times the second dimension plus second
        // index: (1, 2) of {2,3} is 1 * 3 + 2 = 5. It is -1 when no cell is chosen, which the
        // reader takes as a request for the sum.
        int32_t groupIndex;
        const char* description;
    };
    // Text that is not a pair of whole numbers above zero falls back to one cell with an empty
    // description, just as { 1, 1 } does.
    const Case cases[] = {
        {"{ 2, 2 }", std::nullopt, 4, -1, "sum of 4 cells"},
        {"{ 2, 2 }", GridCell{1, 0}, 4, 1, "cell (1, 0)"},
        {"{2,3}", GridCell{1, 2}, 6, 5, "cell (1, 2)"},
        {"{ 1, 1 }", std::nullopt, 1, -1, ""},
        {"not a pair", std::nullopt, 1, -1, ""},
        {"{ 2.5, 2 }", std::nullopt, 1, -1, ""},
        {"{ 0, 4 }", std::nullopt, 1, -1, ""},
    };
    for (const Case& c : cases) {
        GridCells cells = GridCells::ofDimensions(QString::fromLatin1(c.dimensions));
        cells.chosen = c.chosen;
        EXPECT_EQ(cells.count(), c.count) << c.dimensions;
        EXPECT_EQ(cells.groupIndex(), c.groupIndex) << c.dimensions;
        EXPECT_EQ(cells.description(), QString::fromLatin1(c.description)) << c.dimensions;
    }
    // Spaces around the numbers are accepted, but a missing, negative or third number makes the
    // whole text invalid.
    EXPECT_EQ(parseGridCell(" 1 , 0 "), (GridCell{1, 0}));
    for (const char* bad : {"1", "1,", "a,b", "-1,0", "1,2,3", ""})
        EXPECT_FALSE(parseGridCell(QString::fromLatin1(bad))) << bad;
    const GridCells four = GridCells::ofDimensions("{ 2, 2 }");
    // Indices count from 0, so 2 is already outside a dimension of 2.
    EXPECT_FALSE(four.contains({2, 0}));
    EXPECT_EQ(nameWithCells("yield", four), "yield, sum of 4 cells");
    EXPECT_EQ(nameWithCells("yield", GridCells{}), "yield");
}

TEST(GridCells, TheReaderSumsTheCellsOrTakesOne) {
    struct Case {
        int32_t groupIndex;
        std::vector<float> values; // row-major, two columns
    };
    // The first case adds up each group of kGridFile: 0.8 + 2.4 + 4.8 + 6.5 = 14.5 and 1 + 2 + 3 +
    // 4 = 10 for row 0, then 15 and 100 for row 1. An index beyond the four cells reads as zeros
    // and is not an error.
    const Case cases[] = {
        {-1, {14.5f, 10.0f, 15.0f, 100.0f}},
        {0, {0.8f, 1.0f, 1.5f, 10.0f}},
        {3, {6.5f, 4.0f, 7.5f, 40.0f}},
        {7, {0.0f, 0.0f, 0.0f, 0.0f}}, // beyond the group
    };
    for (const Case& c : cases) {
        test::ResultsFixture fixture;
        ResultsFileReader::Options options;
        options.groupIndex = c.groupIndex;
        QString error;
        const auto data =
            ResultsFileReader(fixture.write(kGridFile)).getSimulationData(2, 2, 2, options, &error);
        ASSERT_TRUE(data) << error.toStdString();
        EXPECT_EQ(data->values, c.values) << c.groupIndex;
    }
}

// A day variable with the two values 1 and 2, one row apart, which matches the two rows of data in
// the test below.
IndependentVariable day(uint32_t code) {
    IndependentVariable v;
    v.setName("day");
    v.setStart(1.0f);
    v.setStep(1.0f);
    v.setStridesPerCycle(2);
    v.setStride(1);
    v.setFunction(code);
    return v;
}

TEST(GridCells, LegendReadoutAxisAndSliceSayWhatTheNumbersAre) {
    SimulationData data;
    data.nRowsOfData = 2;
    data.nColumns = 1;
    data.rowsRead = 2;
    // The summed yields of the two rows, with yMax set by hand to the larger one. The numbers stay
    // the same for both cases; what changes is how they are labelled.
    data.values = {14.5f, 15.0f};
    data.yMax = {15.0f};
    const std::vector<IndependentVariable> independent{day(1)};
    const std::vector<PlotSurfaceChoice> dependent{{"World/Yield/yield", true, 1.0f, {0, 1, 0, 1}}};
    struct Case {
        std::optional<GridCell> chosen;
        const char* name;
        const char* comment;
    };
    for (const Case& c :
         {Case{std::nullopt, "yield, sum of 4 cells", "# held: none; outputs: sum of 4 cells\n"},
          Case{GridCell{0, 1}, "yield, cell (0, 1)", "# held: none; outputs: cell (0, 1)\n"}}) {
        // Building the cells anew drops the choice of the previous case before the next one is
        // set.
        data.cells = GridCells::ofDimensions("{ 2, 2 }");
        data.cells.chosen = c.chosen;
        const PlotSetupInput input{independent, dependent, &data};
        const PlotSetup setup = computePlotSetup(input);
        ASSERT_FALSE(setup.clearPlot) << setup.note.toStdString();
        ASSERT_EQ(setup.annotation.legend.size(), 1u);
        EXPECT_EQ(setup.annotation.legend[0].name, QString::fromLatin1(c.name));
        // One output: the value axis is titled with it too.
        EXPECT_EQ(setup.annotation.value.title, QString::fromLatin1(c.name));
        const auto csv = sliceCsv(input);
        ASSERT_TRUE(csv);
        // The expected text ends in a newline, so the first line of the CSV must stop right after
        // the words about the cells.
        EXPECT_TRUE(csv->startsWith(QString::fromLatin1(c.comment))) << csv->toStdString();
    }
    // A model of one cell says nothing of cells.
    data.cells = {};
    // A default GridCells is a single cell, so the legend goes back to the bare name and the CSV
    // line loses its outputs part.
    EXPECT_EQ(computePlotSetup({independent, dependent, &data}).annotation.legend[0].name, "yield");
    EXPECT_TRUE(sliceCsv({independent, dependent, &data})->startsWith("# held: none\n"));
}

// Two quads across, one deep, folded along the middle grid line: the two triangles of a quad
// differ, and flat lighting shows each quad as two stripes.
TEST(SurfaceSmoothing, EveryVertexOfAGridPointGetsTheSameNormalAndFlatStaysFlat) {
    // Appends one quad as six vertices of six floats. n0 and n1 are the heights at x0 for z = -1
    // and z = 1, and f0 and f1 are those at x1.
    const auto quad = [](float x0, float x1, float n0, float n1, float f0, float f1,
                         std::vector<float>& out) {
        // P00 P01 P11, P00 P11 P10, each with a placeholder normal of its triangle.
        const float p[6][3] = {{x0, n0, -1}, {x0, n1, 1}, {x1, f1, 1},
                               {x0, n0, -1}, {x1, f1, 1}, {x1, f0, -1}};
        for (int t = 0; t < 2; ++t) {
            const float* a = p[t * 3];
            const float* b = p[t * 3 + 1];
            const float* c = p[t * 3 + 2];
            // The normal is (a - b) x (b - c). With this corner order its y part is positive, so
            // the normals point upwards.
            const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const float v[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
            float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                          u[0] * v[1] - u[1] * v[0]};
            const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k) {
                out.insert(out.end(), {n[0] / l, n[1] / l, n[2] / l});
                out.insert(out.end(), p[t * 3 + k], p[t * 3 + k] + 3);
            }
        }
    };
    std::vector<float> folded;
    // The first quad ends at x = 0 with heights 0.3 and 0.9 and the second begins there with the
    // same two, so they meet along that grid line.
    quad(-1, 0, 0.0f, 0.5f, 0.3f, 0.9f, folded);
    quad(0, 1, 0.3f, 0.9f, 0.1f, 0.2f, folded);
    const std::vector<SurfaceRange> ranges{{0, 12}};
    smoothSurfaceNormals(folded, ranges, 2, 1);
    // The vertices on x = 0, z = 1 (n1 of the second quad, f1 of the first) share one normal.
    std::vector<std::array<float, 3>> shared;
    for (size_t v = 0; v < 12; ++v) {
        const float* vertex = &folded[v * 6];
        // Exact comparison works because the positions are literals copied into the buffer, not
        // computed.
        if (vertex[3] == 0.0f && vertex[5] == 1.0f)
            shared.push_back({vertex[0], vertex[1], vertex[2]});
    }
    // The first quad has its P11 in both triangles and the second has its P01 in one, which makes
    // three vertices on this grid point.
    ASSERT_EQ(shared.size(), 3u);
    for (const auto& n : shared) {
        EXPECT_EQ(n, shared.front());
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
    }

    std::vector<float> flat;
    quad(-1, 0, 0.5f, 0.5f, 0.5f, 0.5f, flat);
    const std::vector<float> before = flat;
    smoothSurfaceNormals(flat, std::vector<SurfaceRange>{{0, 6}}, 1, 1);
    // The sum of equal normals is divided by its length again, which may round, hence the small
    // tolerance.
    for (size_t v = 0; v < 6; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(flat[v * 6 + k], before[v * 6 + k], 1e-6f);
    // A range that is not a whole grid is left alone.
    std::vector<float> odd = before;
    // One quad needs six vertices, so a range of five cannot be a 1 by 1 grid.
    smoothSurfaceNormals(odd, std::vector<SurfaceRange>{{0, 5}}, 1, 1);
    EXPECT_EQ(odd, before);
}

} // namespace

namespace {

// Summing quad after quad into the grid points, one thread: the order every sum must keep.
void smoothQuadAfterQuad(std::vector<float>& vertices, uint32_t first, uint32_t xQuads,
                         uint32_t zQuads) {
    // Steps in x and z from a quad's near corner to each of its six vertices, in the order P00 P01
    // P11, P00 P11 P10.
    const uint32_t cornerX[6] = {0, 0, 1, 0, 1, 1};
    const uint32_t cornerZ[6] = {0, 1, 1, 0, 1, 0};
    const uint64_t pointsZ = zQuads + 1;
    // Three floats for each grid point, with the depth index running fastest: point (i, k) starts
    // at (i * pointsZ + k) * 3.
    std::vector<float> sums((xQuads + 1) * pointsZ * 3, 0.0f);
    float* surface = vertices.data() + uint64_t{first} * 6;
    const uint64_t quads = uint64_t{xQuads} * zQuads;
    // Quad q stands at x = q / zQuads and z = q % zQuads. With 211 quads in depth, quad 212 is at
    // (1, 1). Float addition depends on its order, so swapping these loops could change the last
    // bits of a sum.
    for (uint64_t q = 0; q < quads; ++q)
        for (uint32_t v = 0; v < 6; ++v) {
            const float* n = surface + (q * 6 + v) * 6;
            float* s =
                sums.data() + ((q / zQuads + cornerX[v]) * pointsZ + q % zQuads + cornerZ[v]) * 3;
            s[0] += n[0];
            s[1] += n[1];
            s[2] += n[2];
        }
    for (size_t p = 0; p < sums.size(); p += 3) {
        const float l =
            std::sqrt(sums[p] * sums[p] + sums[p + 1] * sums[p + 1] + sums[p + 2] * sums[p + 2]);
        // Normals that cancel out leave a sum of zero, which cannot be divided by its length. It
        // stays zero, and the loop below then keeps the vertices' own normals.
        if (l > 0.0f)
            for (int k = 0; k < 3; ++k)
                sums[p + k] /= l;
    }
    // Writing back has to wait for the complete sums, because a grid point collects normals from
    // up to four quads.
    for (uint64_t q = 0; q < quads; ++q)
        for (uint32_t v = 0; v < 6; ++v) {
            float* n = surface + (q * 6 + v) * 6;
            const float* s =
                sums.data() + ((q / zQuads + cornerX[v]) * pointsZ + q % zQuads + cornerZ[v]) * 3;
            if (s[0] != 0.0f || s[1] != 0.0f || s[2] != 0.0f)
                std::copy(s, s + 3, n);
        }
}

} // namespace

// A surface large enough to be shared out among threads, two of them side by side, with normals
// that cancel out at some points: every float the same as summing quad after quad.
TEST(SurfaceSmoothing, SharedOutAmongThreadsGivesTheSameFloatsAsQuadAfterQuad) {
    const uint32_t xQuads = 173, zQuads = 211;
    // 173 * 211 * 6 = 219018 vertices in each surface.
    const uint32_t perSurface = xQuads * zQuads * 6;
    std::vector<float> vertices(size_t{perSurface} * 2 * 6);
    for (size_t n = 0; n < vertices.size(); ++n) {
        const auto i = float(n % 977), j = float(n % 61);
        // These numbers form no real surface. Position floats are filled as well, so the
        // comparison also shows that smoothing leaves them as they were.
        vertices[n] = n % 53 == 0 ? 0.0f : std::sin(0.37f * i) * std::cos(0.11f * j) + 0.25f;
    }
    std::vector<float> expected = vertices;
    smoothQuadAfterQuad(expected, 0, xQuads, zQuads);
    // Each surface gets its own sums, so normals do not mix across the border between the two
    // ranges.
    smoothQuadAfterQuad(expected, perSurface, xQuads, zQuads);
    smoothSurfaceNormals(vertices,
                         std::vector<SurfaceRange>{{0, perSurface}, {perSurface, perSurface}},
                         xQuads, zQuads);
    // Comparing bit patterns tells 0.0 from -0.0, which == would not. Counting the differences
    // gives one failure message instead of possibly millions.
    size_t differing = 0;
    for (size_t n = 0; n < vertices.size(); ++n)
        differing += std::bit_cast<uint32_t>(vertices[n]) != std::bit_cast<uint32_t>(expected[n]);
    EXPECT_EQ(differing, 0u);
}
