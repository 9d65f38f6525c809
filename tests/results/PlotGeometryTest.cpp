/*
 * Checks the vertex arrays built for line plots and surface plots. A small Data table supplies
 * values, column maxima and columns as a PlotSource, and an index set picks the data row behind
 * each grid point. Line vertices are three floats of position; surface vertices are six, normal
 * first and then position. The builders are tested directly for positions, heights and normals,
 * and makePlotForDimensions, which picks a builder by the number of dimensions, is tested for its
 * vertex ranges and its refusals. A large surface is compared with a plain reference build written
 * out here.
 */
#include "results/PlotGeometry.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>

using namespace sorvane;

namespace {

// Simulation data of `rows` rows and one column per entry of `columns`, with yMax taken from the
// values; value(r, c) is given by the caller.
struct Data {
    // Row-major: column c of row r is at r * columns.size() + c.
    std::vector<float> values;
    // Must stay declared before columns. Members are initialised in declaration order, and the
    // constructor takes the size of cols for yMax before columns moves it away.
    std::vector<float> yMax;
    std::vector<PlotColumn> columns;
    uint32_t rows = 0;

    // yMax starts far below the values used here, so the first row replaces it. Some tests
    // overwrite it afterwards to give a maximum that does not match the data.
    template <typename F>
    Data(uint32_t rowCount, std::vector<PlotColumn> cols, F value)
        : yMax(cols.size(), -2147483648.0f), columns(std::move(cols)), rows(rowCount) {
        values.resize(size_t{rows} * columns.size());
        for (uint32_t r = 0; r < rows; ++r) {
            for (size_t c = 0; c < columns.size(); ++c) {
                values[r * columns.size() + c] = value(r, c);
                yMax[c] = std::max(yMax[c], values[r * columns.size() + c]);
            }
        }
    }
    PlotSource source() const { return {values, rows, yMax, columns}; }
};

// The plain index set 0, 1, 2, …, in which grid point n reads data row n.
IndexSet firstRows(uint32_t count) {
    IndexSet rows(count);
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

// A column is an inclusion flag and a height scale. An excluded column gets no surface but keeps
// its place in the rows.
constexpr PlotColumn in{true, 1.0f};
constexpr PlotColumn out{false, 1.0f};

// A line of n points has n - 1 segments, and the two depth counts stay 0.
PlotGrid grid2D(int32_t surfaces, int32_t edges) {
    return {surfaces, edges, edges - 1, 0, 0};
}

// The order is surfaces, x edges, x quads, z edges, z quads, with one quad fewer than edges in
// each direction.
PlotGrid grid3D(int32_t surfaces, int32_t xEdges, int32_t zEdges) {
    return {surfaces, xEdges, xEdges - 1, zEdges, zEdges - 1};
}

// The 2-D vertex j of surface s.
std::array<float, 3> vertex2D(const std::vector<float>& v, int edges, int s, int j) {
    // Surfaces follow one another with `edges` vertices each, and a 2-D vertex has three floats
    // and no normal.
    const size_t at = (size_t(s) * edges + j) * 3;
    return {v[at], v[at + 1], v[at + 2]};
}

TEST(Make2DVertexData, PointJLiesAtJOverHalfTheEdgesMinusOne) {
    struct Case {
        int edges;
        std::vector<float> xs;
    };
    // x is j / (edges / 2) - 1. With 4 edges the last point is 3 / 2 - 1 = 0.5, and with 3 it is 2
    // / 1.5 - 1 = 1/3.
    const Case cases[] = {
        {4, {-1.0f, -0.5f, 0.0f, 0.5f}}, // the last point stops short of +1
        {3, {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f}},
        {2, {-1.0f, 0.0f}},
        {1, {-1.0f}},
    };
    for (const Case& c : cases) {
        const Data data(uint32_t(c.edges), {in}, [](uint32_t r, size_t) { return float(r); });
        std::vector<float> v;
        ASSERT_EQ(
            make2DVertexData(grid2D(1, c.edges), data.source(), firstRows(uint32_t(c.edges)), v),
            VertexBuildResult::Built);
        ASSERT_EQ(v.size(), size_t(c.edges) * 3);
        for (int j = 0; j < c.edges; ++j) {
            EXPECT_FLOAT_EQ(vertex2D(v, c.edges, 0, j)[0], c.xs[size_t(j)]) << c.edges << " " << j;
            EXPECT_EQ(vertex2D(v, c.edges, 0, j)[2], 0.0f);
        }
        // The axis is drawn up to curveAxisHigh, so it has to end exactly where the last point of
        // the curve lies.
        EXPECT_FLOAT_EQ(float(curveAxisHigh(c.edges)), c.xs.back()) << c.edges;
    }
}

// Heights follow y = 2 * scale * value / maximum - 1. Scale 0.5 puts the maximum at 0 and scale 2
// puts it at 3, so heights above 1 are not cut off.
struct HeightCase {
    float scale;
    float yAtZero;
    float yAtMax;
};

class Make2DHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(Make2DHeights, MapZeroAndTheMaximum) {
    // Row 0 holds 0 and row 1 holds 8, which is the column's maximum.
    const Data data(2, {{true, GetParam().scale}}, [](uint32_t r, size_t) { return r * 8.0f; });
    std::vector<float> v;
    ASSERT_EQ(make2DVertexData(grid2D(1, 2), data.source(), firstRows(2), v),
              VertexBuildResult::Built);
    EXPECT_FLOAT_EQ(vertex2D(v, 2, 0, 0)[1], GetParam().yAtZero);
    EXPECT_FLOAT_EQ(vertex2D(v, 2, 0, 1)[1], GetParam().yAtMax);
}

INSTANTIATE_TEST_SUITE_P(Scales, Make2DHeights,
                         ::testing::Values(HeightCase{1.0f, -1.0f, 1.0f},
                                           HeightCase{0.5f, -1.0f, 0.0f},
                                           HeightCase{2.0f, -1.0f, 3.0f}));

TEST(Make2DVertexData, IncludedColumnsShareTheLargestMaximum) {
    // Column 0 peaks at 5, column 1 is excluded and peaks at 100, column 2 peaks at 10.
    const float peaks[] = {5.0f, 100.0f, 10.0f};
    // Each column peaks in row 1, so vertex 1 of each line carries its peak. Were the excluded 100
    // counted in the maximum, the heights below would come out at -0.9 and -0.8.
    const Data data(3, {in, out, in}, [&](uint32_t r, size_t c) { return r == 1 ? peaks[c] : 0; });
    std::vector<float> v;
    // The surface count of the grid covers included columns, hence 2 for three columns.
    ASSERT_EQ(make2DVertexData(grid2D(2, 3), data.source(), firstRows(3), v),
              VertexBuildResult::Built);
    ASSERT_EQ(v.size(), 2u * 3 * 3);
    EXPECT_FLOAT_EQ(vertex2D(v, 3, 0, 1)[1], 0.0f); // 5 of 10
    // The second surface reads the third column, not the excluded second one.
    EXPECT_FLOAT_EQ(vertex2D(v, 3, 1, 1)[1], 1.0f);
}

TEST(Make2DVertexData, ReadsTheRowsOfTheIndexSet) {
    // The maximum 9 comes from the column's yMax. Row 3 therefore lies at 3 / 9 * 2 - 1 = -1/3 and
    // row 9 at the top.
    const Data data(10, {in}, [](uint32_t r, size_t) { return float(r); });
    std::vector<float> v;
    ASSERT_EQ(make2DVertexData(grid2D(1, 2), data.source(), {3, 9}, v), VertexBuildResult::Built);
    EXPECT_FLOAT_EQ(vertex2D(v, 2, 0, 0)[1], 3.0f / 9.0f * 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(vertex2D(v, 2, 0, 1)[1], 1.0f);
}

// The parameter replaces the column's maximum: zero, negative, not a number or infinite, none of
// which can serve as a divisor for heights.
class NoUsableMaximum : public ::testing::TestWithParam<float> {};

TEST_P(NoUsableMaximum, PutsEveryHeightAtTheBase) {
    // Negative values matter here: divided by a negative maximum they would turn into positive
    // heights instead of staying at the base.
    Data data(3, {in}, [](uint32_t r, size_t) { return -float(r); });
    data.yMax[0] = GetParam();
    std::vector<float> v2, v3;
    ASSERT_EQ(make2DVertexData(grid2D(1, 3), data.source(), firstRows(3), v2),
              VertexBuildResult::Built);
    // The base of a line plot is y = -1, while that of a surface plot further down is y = 0.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(vertex2D(v2, 3, 0, j)[1], -1.0f);
    }
    Data flat(4, {in}, [](uint32_t r, size_t) { return float(r); });
    flat.yMax[0] = GetParam();
    ASSERT_EQ(make3DVertexData(grid3D(1, 2, 2), flat.source(), firstRows(4), v3),
              VertexBuildResult::Built);
    // One quad is 6 vertices of 6 floats.
    ASSERT_EQ(v3.size(), 36u);
    // Within a vertex, float 1 is the y part of the normal and float 4 is the height, so a
    // flattened surface has normals pointing straight up.
    for (size_t at = 0; at < v3.size(); at += 6) {
        EXPECT_EQ(v3[at + 1], 1.0f);
        EXPECT_EQ(v3[at + 4], 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Maxima, NoUsableMaximum,
                         ::testing::Values(0.0f, -3.0f, -2147483648.0f, std::nanf(""),
                                           std::numeric_limits<float>::infinity()));

TEST(Make2DVertexData, ReusesTheCallersBuffer) {
    const Data data(4, {in}, [](uint32_t r, size_t) { return float(r); });
    // Larger than the 12 floats needed, so the build has to shrink the vector without giving up
    // its storage. The pointer check below would catch a newly allocated one.
    std::vector<float> v(1000, 7.0f);
    const float* storage = v.data();
    ASSERT_EQ(make2DVertexData(grid2D(1, 4), data.source(), firstRows(4), v),
              VertexBuildResult::Built);
    EXPECT_EQ(v.size(), 12u);
    EXPECT_EQ(v.data(), storage);
}

// Position of 3-D vertex n (normal first, then position).
struct Vertex3 {
    float nx, ny, nz, x, y, z;
};

Vertex3 vertex3D(const std::vector<float>& v, size_t n) {
    // Six floats per vertex, read in the field order of Vertex3.
    const float* p = v.data() + n * 6;
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}

TEST(Make3DVertexData, TwoByOneQuadsGiveTwelveVerticesInCornerOrder) {
    // xEdges 3, zEdges 2: rows i * 2 + k; a flat surface at height 0 except row 5 (i 2, k 1).
    const Data data(6, {in, in}, [](uint32_t r, size_t) { return r == 5 ? 4.0f : 0.0f; });
    std::vector<float> v;
    ASSERT_EQ(make3DVertexData(grid3D(2, 3, 2), data.source(), firstRows(6), v),
              VertexBuildResult::Built);
    // Two surfaces, two quads by one, and 36 floats for each quad.
    ASSERT_EQ(v.size(), 2u * 2 * 1 * 36);
    // Quad (0, 0): P00, P01, P11, P00, P11, P10.
    const float expected[6][3] = {{-1, 0, -1}, {-1, 0, 1}, {0, 0, 1},
                                  {-1, 0, -1}, {0, 0, 1},  {0, 0, -1}};
    // This quad uses rows 0 to 3, which are level, so its normals point straight up.
    for (int n = 0; n < 6; ++n) {
        const Vertex3 p = vertex3D(v, n);
        EXPECT_FLOAT_EQ(p.x, expected[n][0]) << n;
        EXPECT_FLOAT_EQ(p.y, expected[n][1]) << n;
        EXPECT_FLOAT_EQ(p.z, expected[n][2]) << n;
        EXPECT_EQ(p.nx, 0.0f);
        EXPECT_EQ(p.ny, 1.0f);
        EXPECT_EQ(p.nz, 0.0f);
    }
    // Quad (1, 0) reaches x = 1, and its P11 is row 5 at the peak height 1.
    EXPECT_FLOAT_EQ(vertex3D(v, 6 + 2).x, 1.0f);
    // The second quad starts at vertex 6. Its vertex 2 is P11, and its vertex 5 is P10, which is
    // row 4 at height 0.
    EXPECT_FLOAT_EQ(vertex3D(v, 6 + 2).y, 1.0f);
    EXPECT_FLOAT_EQ(vertex3D(v, 6 + 5).y, 0.0f);
}

TEST(Make3DVertexData, NormalsAreUnitAndFaceUpwards) {
    // The heights 0, 2, 4, 1, 3, 0, 2, 4, 1 tilt the triangles in different directions.
    const Data data(9, {in}, [](uint32_t r, size_t) { return float((r * 7) % 5); });
    std::vector<float> v;
    ASSERT_EQ(make3DVertexData(grid3D(1, 3, 3), data.source(), firstRows(9), v),
              VertexBuildResult::Built);
    for (size_t n = 0; n < v.size() / 6; n += 3) {
        const Vertex3 a = vertex3D(v, n);
        EXPECT_NEAR(std::sqrt(a.nx * a.nx + a.ny * a.ny + a.nz * a.nz), 1.0f, 1e-6f);
        // There is one height for each x and z, so a triangle cannot stand upright or turn over,
        // and its normal must have a positive y.
        EXPECT_GT(a.ny, 0.0f);
        // All three vertices of a triangle carry its normal.
        for (size_t m = n + 1; m < n + 3; ++m) {
            EXPECT_EQ(vertex3D(v, m).nx, a.nx);
            EXPECT_EQ(vertex3D(v, m).ny, a.ny);
            EXPECT_EQ(vertex3D(v, m).nz, a.nz);
        }
    }
}

TEST(Make3DVertexData, SlopedQuadHasTheCrossProductNormal) {
    // Height rises with x only: with scale 2, y = x + 1 over x -1 ... 1, so the normal is
    // (-1, 1, 0) / √2.
    const Data data(4, {{true, 2.0f}}, [](uint32_t r, size_t) { return r < 2 ? 0.0f : 2.0f; });
    // Rows 0 and 1 lie at x = -1 and rows 2 and 3 at x = 1, because the depth index runs fastest.
    // Both triangles lie in one plane, so the six vertices share the same normal.
    std::vector<float> v;
    ASSERT_EQ(make3DVertexData(grid3D(1, 2, 2), data.source(), firstRows(4), v),
              VertexBuildResult::Built);
    for (size_t n = 0; n < 6; ++n) {
        const Vertex3 a = vertex3D(v, n);
        EXPECT_NEAR(a.nx, -std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(a.ny, std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(a.nz, 0.0f, 1e-6f);
    }
}

TEST(Make3DVertexData, CommonMaximumPutsTheLowerPeakAtOneHalf) {
    const float peaks[] = {5.0f, 10.0f};
    // The peak is in row 0 alone, which is corner P00 and so the first vertex of each surface.
    const Data data(4, {in, in}, [&](uint32_t r, size_t c) { return r == 0 ? peaks[c] : 0; });
    std::vector<float> v;
    ASSERT_EQ(make3DVertexData(grid3D(2, 2, 2), data.source(), firstRows(4), v),
              VertexBuildResult::Built);
    // One quad has six vertices, so vertex 6 opens the second surface. Both are divided by the
    // common maximum 10, giving 5 / 10 and 10 / 10.
    EXPECT_FLOAT_EQ(vertex3D(v, 0).y, 0.5f);
    EXPECT_FLOAT_EQ(vertex3D(v, 6).y, 1.0f);
}

TEST(Make3DVertexData, ExcludedColumnStillAdvancesTheColumn) {
    // The columns hold 1, 2 and 3 throughout. If the second surface read the excluded column, its
    // height would be 2/3 and not 1.
    const Data data(4, {in, out, in}, [](uint32_t, size_t c) { return float(c + 1); });
    std::vector<float> v;
    ASSERT_EQ(make3DVertexData(grid3D(2, 2, 2), data.source(), firstRows(4), v),
              VertexBuildResult::Built);
    EXPECT_FLOAT_EQ(vertex3D(v, 0).y, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(vertex3D(v, 6).y, 1.0f); // third column, value 3 of m 3
}

// Corner order, positions and normals of a surface worked out the plain way: per quad P00 P01 P11
// and P00 P11 P10, each vertex the unit normal (a - b) x (b - c) of its triangle, then its
// position.
std::vector<float> plainSurfaces(const PlotGrid& grid, const PlotSource& source,
                                 const IndexSet& indices) {
    // The common maximum is taken over the included columns, as the heights of all surfaces are
    // divided by the same number.
    float m = -2147483648.0f;
    for (size_t c = 0; c < source.columns.size(); ++c) {
        if (source.columns[c].included)
            m = std::max(m, source.yMax[c]);
    }
    std::vector<float> v;
    // The test below compares positions exactly, so the roundings have to come in the same places
    // as in the build: half the quad count is narrowed to float before the division.
    const auto hx = static_cast<float>(grid.xQuads * 0.5);
    const auto hz = static_cast<float>(grid.zQuads * 0.5);
    for (size_t c = 0; c < source.columns.size(); ++c) {
        if (!source.columns[c].included)
            continue;
        // The reciprocal of the maximum is taken and scaled in double and narrowed once. Another
        // order could change the last bit of a height.
        const auto f = static_cast<float>(double{source.columns[c].scale} * (1.0 / double{m}));
        const auto corner = [&](int32_t i, int32_t k) {
            // The index set is laid out with depth running fastest, and the column count is the
            // full one, excluded columns included.
            const uint32_t row = indices[size_t(i) * grid.zEdges + k];
            return std::array<float, 3>{float(i) / hx - 1.0f,
                                        source.data[row * source.columns.size() + c] * f,
                                        float(k) / hz - 1.0f};
        };
        const auto triangle = [&](const std::array<float, 3>& a, const std::array<float, 3>& b,
                                  const std::array<float, 3>& p) {
            const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const float w[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
            const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                u[0] * w[1] - u[1] * w[0]};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (const auto& vertex : {a, b, p}) {
                v.insert(v.end(), {n[0] / length, n[1] / length, n[2] / length});
                v.insert(v.end(), vertex.begin(), vertex.end());
            }
        };
        // Output runs by surface, then x, then z, with 36 floats for each quad.
        for (int32_t i = 0; i < grid.xQuads; ++i) {
            for (int32_t k = 0; k < grid.zQuads; ++k) {
                triangle(corner(i, k), corner(i, k + 1), corner(i + 1, k + 1));
                triangle(corner(i, k), corner(i + 1, k + 1), corner(i + 1, k));
            }
        }
    }
    return v;
}

TEST(Make3DVertexData, LargeSurfacesMatchThePlainBuildEverywhere) {
    // Enough quads that the build is shared out in pieces, which end inside a quad row's surface
    // and across the change from one surface to the next; a depth count that is no multiple of
    // four; rows of the index set that skip some of the data. 149 quad rows a surface, a prime,
    // so that the pieces cross from one surface to the next whatever their size on this machine.
    const PlotGrid grid = grid3D(2, 150, 303);
    const uint32_t points = 150 * 303;
    IndexSet rows(points);
    // Gives 0, 3, 4, 7, 8, …, so confusing a grid point with its data row shows up. The largest
    // entry is 2 * 45449 + 1 = 90899, the last row of the 90900 in the data.
    for (uint32_t p = 0; p < points; ++p)
        rows[p] = 2 * p + p % 2;
    // The second included column has scale 0.5, so the two surfaces differ in height factor as
    // well as in values.
    const Data data(2 * points, {in, out, {true, 0.5f}},
                    [](uint32_t r, size_t c) { return float((r * 7 + c * 3) % 13); });
    std::vector<float> v;
    ASSERT_EQ(make3DVertexData(grid, data.source(), rows, v), VertexBuildResult::Built);
    const std::vector<float> expected = plainSurfaces(grid, data.source(), rows);
    // Guards the indexing of both vectors below. The expected size is 2 * 149 * 302 * 36 = 3239856
    // floats.
    ASSERT_EQ(v.size(), expected.size());
    // Mismatches are counted and the first one is kept, so that a broken build gives one message
    // instead of one for each float.
    size_t wrong = 0, first = v.size();
    for (size_t n = 0; n < v.size(); ++n) {
        // Positions are copied exactly; normals may differ in the last place.
        const bool normal = n % 6 < 3;
        if (normal ? std::fabs(v[n] - expected[n]) > 1e-6f : v[n] != expected[n]) {
            first = std::min(first, n);
            ++wrong;
        }
    }
    // Dividing the float's index by 36 gives the quad, counted through both surfaces.
    EXPECT_EQ(wrong, 0u) << "first at float " << first << " (quad " << first / 36
                         << "): " << (first < v.size() ? v[first] : 0.0f) << " for "
                         << (first < v.size() ? expected[first] : 0.0f);
}

// A grid with its expected output. The ranges count vertices, not floats: first vertex and number
// of vertices for each surface.
struct RangeCase {
    const char* name;
    uint32_t dimensions;
    PlotGrid grid;
    uint32_t rows;
    size_t floats;
    std::vector<SurfaceRange> ranges;
};

class MakePlotForDimensions : public ::testing::TestWithParam<RangeCase> {};

TEST_P(MakePlotForDimensions, CutsOneRangePerSurface) {
    const RangeCase& c = GetParam();
    // Three of the four columns are included, which matches the three surfaces of the grids below.
    const Data data(c.rows, {in, out, in, in}, [](uint32_t r, size_t) { return float(r); });
    PlotGeometry geometry;
    ASSERT_EQ(
        makePlotForDimensions(c.dimensions, c.grid, data.source(), firstRows(c.rows), geometry),
        VertexBuildResult::Built);
    EXPECT_EQ(geometry.vertices.size(), c.floats);
    EXPECT_EQ(geometry.ranges, c.ranges);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, MakePlotForDimensions,
    ::testing::Values(
        RangeCase{
            "TwoByOneQuads", 3, grid3D(3, 3, 2), 6, 3 * 12 * 6, {{0, 12}, {12, 12}, {24, 12}}},
        RangeCase{"SingleDepthValue", 3, grid3D(3, 3, 1), 3, 0, {{0, 0}, {0, 0}, {0, 0}}},
        RangeCase{"SingleHorizontalValue", 3, grid3D(3, 1, 4), 4, 0, {{0, 0}, {0, 0}, {0, 0}}},
        RangeCase{"Lines", 2, grid2D(3, 5), 5, 3 * 5 * 3, {{0, 5}, {5, 5}, {10, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    uint32_t dimensions;
    PlotGrid grid;
    IndexSet indices;
    VertexBuildResult result;
    // Part of the single log line expected, such as the number of the row that lies outside the
    // data.
    const char* logged;
};

class RefusedBuild : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RefusedBuild, LogsOneLineAndLeavesNoGeometry) {
    const FailureCase& c = GetParam();
    // Six rows and two included columns. A grid with another surface count is inconsistent, and
    // row 6 is the first one outside the data.
    const Data data(6, {in, out, in}, [](uint32_t r, size_t) { return float(r); });
    PlotGeometry geometry;
    // Left over as if from an earlier plot: a refused build has to clear both lists, or old ranges
    // would go on being drawn.
    geometry.vertices.assign(10, 1.0f);
    geometry.ranges.push_back({0, 10});
    // Set up right before the call, so that the line count below covers this build alone.
    test::LogCapture log;
    EXPECT_EQ(makePlotForDimensions(c.dimensions, c.grid, data.source(), c.indices, geometry),
              c.result);
    EXPECT_TRUE(geometry.vertices.empty());
    EXPECT_TRUE(geometry.ranges.empty());
    ASSERT_EQ(log.lines().size(), 1u) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines()[0].toStdString();
}

// The short index sets hold 3 rows where 4 are needed and 5 where 2 * 3 = 6 are. TooLarge asks for
// about 59 billion vertices with an empty index set, so its expected result also shows that the
// size is checked before the index set's length.
INSTANTIATE_TEST_SUITE_P(
    Failures, RefusedBuild,
    ::testing::Values(
        FailureCase{"TooManySurfaces2D", 2, grid2D(3, 3), firstRows(3),
                    VertexBuildResult::Inconsistent, "Inconsistent float count"},
        FailureCase{"TooFewSurfaces3D", 3, grid3D(1, 2, 3), firstRows(6),
                    VertexBuildResult::Inconsistent, "Inconsistent float count"},
        FailureCase{"ShortIndexSet2D", 2, grid2D(2, 4), firstRows(3),
                    VertexBuildResult::Inconsistent, "Index beyond end of array."},
        FailureCase{"ShortIndexSet3D", 3, grid3D(2, 2, 3), firstRows(5),
                    VertexBuildResult::Inconsistent, "Index beyond end of array."},
        FailureCase{
            "RowBeyondData2D", 2, grid2D(2, 2), {0, 6}, VertexBuildResult::RowOutOfData, "row 6"},
        FailureCase{"RowBeyondData3D",
                    3,
                    grid3D(2, 2, 2),
                    {0, 1, 2, 9},
                    VertexBuildResult::RowOutOfData,
                    "row 9"},
        FailureCase{
            "TooLarge", 3, grid3D(2, 70000, 70000), {}, VertexBuildResult::TooLarge, "too large"},
        FailureCase{"OtherDimensions", 1, grid2D(2, 2), firstRows(2),
                    VertexBuildResult::Inconsistent, "dimensions"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakePlotForDimensions, RowsBeyondAShortDataArrayAreRefused) {
    // nRowsOfData claims more rows than the array holds (data left from an earlier run).
    Data data(4, {in}, [](uint32_t r, size_t) { return float(r); });
    // Five grid points need rows 0 to 4. Row 4 is within the claimed 8 rows but outside the 4 that
    // the array holds, so the check has to go by the array's real length.
    PlotSource source = data.source();
    source.nRowsOfData = 8;
    PlotGeometry geometry;
    test::LogCapture log;
    EXPECT_EQ(makePlotForDimensions(2, grid2D(1, 5), source, firstRows(5), geometry),
              VertexBuildResult::RowOutOfData);
    EXPECT_TRUE(log.contains(QStringLiteral("4 rows")));
}

} // namespace
