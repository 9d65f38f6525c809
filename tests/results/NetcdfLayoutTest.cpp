// How the NetCDF export cuts a sweep into chunks, and the names it gives its variables.
#include "results/NetcdfNames.h"
#include "results/NetcdfSlabs.h"

#include <gtest/gtest.h>

#include <numeric>

namespace sorvane {
namespace {

struct SlabCase {
    const char* name;
    std::vector<std::size_t> shape;
    std::size_t cells;
    std::size_t chunkValues;
    std::vector<std::size_t> chunk;
};

class NetcdfSlabsTest : public ::testing::TestWithParam<SlabCase> {};

// The slabs, walked as the writer walks them, cover every row once in order, each a hyperslab
// whose rows are consecutive and no larger than the chunk.
TEST_P(NetcdfSlabsTest, CoverEveryRowInOrderAsHyperslabs) {
    const SlabCase& c = GetParam();
    const NetcdfSlabs slabs(c.shape, c.cells, c.chunkValues);
    EXPECT_EQ(slabs.chunkShape(), c.chunk);
    const std::size_t rows =
        std::accumulate(c.shape.begin(), c.shape.end(), std::size_t(1), std::multiplies<>());
    uint64_t first = 0;
    while (first < rows) {
        const std::size_t n = slabs.slabRows(first);
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, slabs.largestSlabRows());
        const auto start = slabs.start(first);
        const auto count = slabs.count(first);
        // Row-major: the start is the first row's index, and the count's product its rows.
        uint64_t row = 0;
        std::size_t product = 1;
        for (std::size_t d = 0; d < c.shape.size(); ++d) {
            row = row * c.shape[d] + start[d];
            ASSERT_LE(start[d] + count[d], c.shape[d]) << "dimension " << d;
            product *= count[d];
        }
        ASSERT_EQ(row, first);
        ASSERT_EQ(product, n);
        // Consecutive rows: every dimension after the first partial one is whole and starts at 0.
        bool whole = true;
        for (std::size_t d = c.shape.size(); d-- > 0;) {
            if (!whole)
                ASSERT_EQ(count[d], 1u) << "dimension " << d;
            else if (count[d] != c.shape[d] || start[d] != 0)
                whole = false;
        }
        first += n;
    }
    EXPECT_EQ(first, rows);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NetcdfSlabsTest,
    ::testing::Values(SlabCase{"AllInOne", {3, 2, 60}, 1, 1000, {3, 2, 60}},
                      SlabCase{"DaysWholeSteppersCut", {7, 5, 60}, 1, 1000, {3, 5, 60}},
                      SlabCase{"LongDaysCut", {2, 1000}, 1, 300, {1, 300}},
                      SlabCase{"UnevenEdge", {4, 10}, 1, 7, {1, 7}},
                      SlabCase{"CellsCountAgainstTheChunk", {3, 2, 60}, 4, 500, {1, 2, 60}},
                      SlabCase{"CellsLargerThanTheChunk", {3, 60}, 1000, 500, {1, 1}},
                      SlabCase{"DayAlone", {1}, 1, 10, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetcdfNames, PortPathsAndLabelsBecomePlainNames) {
    const std::pair<QString, QString> cases[] = {
        {"/World/Soil/rain", "World_Soil_rain"},
        {"World/Plant/Pump/flow", "World_Plant_Pump_flow"},
        {"leaf area (m²)", "leaf_area_m"},
        {"2nd", "_2nd"},
        {"//", "_"},
        {"rate", "rate"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(netcdfName(text), name) << text.toStdString();
}

TEST(NetcdfNames, ATakenNameFallsBackToTheSecondChoiceThenANumber) {
    NetcdfNameSet names;
    names.reserve("day");
    EXPECT_EQ(names.take("rate", "World_A_rate"), "rate");
    EXPECT_EQ(names.take("rate", "World_B_rate"), "World_B_rate");
    EXPECT_EQ(names.take("rate", "World_B_rate"), "rate_2");
    EXPECT_EQ(names.take("day"), "day_2");
}

} // namespace
} // namespace sorvane
