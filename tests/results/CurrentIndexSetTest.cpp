#include "results/CurrentIndexSet.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace sorvane;

namespace {

// Steppers A (3 values) and B (2 values), then a day with 4 values: strides 8, 4, 1, 24 rows.
// Held indices: A at 0, B at `bIndex`, the day at 2.
std::vector<SliceVariable> worked(uint32_t a, uint32_t b, uint32_t day, uint32_t bIndex = 1) {
    return {
        {0.0f, 1.0f, 0.0f, 8, 3, a},
        {0.0f, 1.0f, static_cast<float>(bIndex), 4, 2, b},
        {1.0f, 1.0f, 3.0f, 1, 4, day},
    };
}

IndexSet range(uint32_t first, uint32_t last) {
    IndexSet rows(last - first + 1);
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

IndexSet join(std::initializer_list<IndexSet> parts) {
    IndexSet rows;
    for (const IndexSet& part : parts) {
        rows.insert(rows.end(), part.begin(), part.end());
    }
    return rows;
}

struct SliceCase {
    const char* name;
    std::vector<SliceVariable> variables;
    IndexSet expected;
};

class CurrentIndexSet : public ::testing::TestWithParam<SliceCase> {};

TEST_P(CurrentIndexSet, SelectsTheSliceRows) {
    EXPECT_EQ(makeCurrentIndexSet(GetParam().variables), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Slices, CurrentIndexSet,
    ::testing::Values(
        SliceCase{"OnlyAIsAxis", worked(1, 0, 0), {6, 14, 22}},
        SliceCase{"DayAndAAsAxesBHeldAt1", worked(2, 0, 1),
                  join({range(4, 7), range(12, 15), range(20, 23)})},
        SliceCase{"DayAndAAsAxesBHeldAt0", worked(1, 0, 2, 0),
                  join({range(0, 3), range(8, 11), range(16, 19)})},
        SliceCase{"DayAndBAsAxes", worked(0, 1, 2), range(0, 7)},
        SliceCase{"AllHeldGivesOneRow", worked(0, 0, 0), {6}},
        SliceCase{"OnlyTheDay", {{1.0f, 1.0f, 3.0f, 1, 4, 1}}, range(0, 3)},
        // A single-valued axis adds no copies: the same rows as holding it at index 0.
        SliceCase{"SingleValuedAxis",
                  {{0.0f, 1.0f, 0.0f, 4, 1, 1}, {1.0f, 1.0f, 3.0f, 1, 4, 2}},
                  range(0, 3)},
        // A held value above the range stays on the variable's last value, one below on its
        // first, so no row of another cycle is selected.
        SliceCase{"HeldAboveRangeIsClamped", worked(1, 0, 0, 7), {6, 14, 22}},
        SliceCase{"HeldBelowRangeIsClamped",
                  {{0.0f, 1.0f, -5.0f, 4, 2, 0}, {0.0f, 1.0f, 9.0f, 1, 4, 2}},
                  range(0, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentIndexSet, AxisPositionsAreHorizontalMajor) {
    // With A and the day as axes, position i * 4 + k is A's value i and the day's value k.
    const IndexSet rows = makeCurrentIndexSet(worked(1, 0, 2));
    ASSERT_EQ(rows.size(), 12u);
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(rows[i * 4 + k], i * 8 + 1 * 4 + k);
        }
    }
}

TEST(CurrentIndexSet, NoVariablesGiveNoRows) {
    EXPECT_TRUE(makeCurrentIndexSet(std::span<const SliceVariable>{}).empty());
}

struct HeldCase {
    float start, step, constant;
    uint32_t count;
    uint32_t expected;
};

class HeldIndex : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldIndex, TruncatesTheSinglePrecisionQuotient) {
    const HeldCase& c = GetParam();
    EXPECT_EQ(heldIndex(c.start, c.step, c.constant, c.count), c.expected)
        << c.start << " " << c.step << " " << c.constant;
}

INSTANTIATE_TEST_SUITE_P(
    Values, HeldIndex,
    ::testing::Values(HeldCase{0.0f, 0.3f, 0.9f, 4, 2},  // quotient just below 3
                      HeldCase{0.1f, 0.2f, 0.7f, 4, 2},  // likewise
                      HeldCase{0.0f, 0.25f, 0.5f, 5, 2}, // exact
                      HeldCase{1.0f, 1.0f, 51.0f, 100, 50}, HeldCase{0.0f, 1.0f, 3.9f, 10, 3},
                      HeldCase{0.0f, 1.0f, 12.0f, 10, 9}, // above the range: last value
                      HeldCase{0.0f, 1.0f, -2.0f, 10, 0}, // below the range: first value
                      HeldCase{0.0f, 0.0f, 1.0f, 10, 9},  // no step: an infinite quotient
                      HeldCase{1.0f, 0.0f, 1.0f, 10, 0},  // no step: not a number
                      HeldCase{0.0f, 1.0f, 5.0f, 0, 0}));

} // namespace
