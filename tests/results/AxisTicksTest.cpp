/*
 * Checks how an axis range is turned into tick values and their texts, and how a single value is
 * written for a readout. A table pins exact spacings and texts, a sweep over many ranges checks
 * the rules that hold whatever the numbers, and the remaining tests cover empty, non-finite, very
 * large and very small ranges.
 */
#include "results/AxisTicks.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane;

namespace {

struct TickCase {
    double low;
    double high;
    double spacing;
    QStringList texts;
};

class NiceTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(NiceTicks, FallOnRoundNumbersWithTheDigitsTheSpacingNeeds) {
    const TickCase& c = GetParam();
    const AxisTicks ticks = niceTicks(c.low, c.high);
    EXPECT_DOUBLE_EQ(ticks.spacing, c.spacing);
    EXPECT_EQ(QStringList(ticks.texts.begin(), ticks.texts.end()), c.texts);
    ASSERT_EQ(ticks.values.size(), ticks.texts.size());
    for (double v : ticks.values) {
        EXPECT_GE(v, std::min(c.low, c.high) - 1e-9);
        EXPECT_LE(v, std::max(c.low, c.high) + 1e-9);
    }
}

// Ticks are multiples of the spacing inside the range, not its ends: 12000 to 47000 starts at
// 15000 and stops at 45000. The texts of one axis share their number of decimals, so a spacing of
// 0.5 gives "1.0" and not "1". The last row has its ends swapped and still counts upwards.
INSTANTIATE_TEST_SUITE_P(
    Axes, NiceTicks,
    ::testing::Values(
        TickCase{0, 10, 2, {"0", "2", "4", "6", "8", "10"}},
        TickCase{0, 1, 0.2, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        TickCase{0, 365, 50, {"0", "50", "100", "150", "200", "250", "300", "350"}},
        TickCase{1, 3, 0.5, {"1.0", "1.5", "2.0", "2.5", "3.0"}},
        TickCase{-0.3, 0.3, 0.1, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
        TickCase{0.001,
                 0.0045,
                 0.0005,
                 {"0.0010", "0.0015", "0.0020", "0.0025", "0.0030", "0.0035", "0.0040", "0.0045"}},
        TickCase{
            12000, 47000, 5000, {"15000", "20000", "25000", "30000", "35000", "40000", "45000"}},
        TickCase{10, 0, 2, {"0", "2", "4", "6", "8", "10"}}));

TEST(NiceTicksCounts, AlwaysFourToEightOverManyRanges) {
    for (double low : {-7.3, 0.0, 0.15, 3.0, 1234.5}) {
        for (double width : {0.007, 0.9, 1.0, 2.5, 3.3, 7.0, 9.99, 48.0, 1e5}) {
            const AxisTicks ticks = niceTicks(low, low + width);
            EXPECT_GE(ticks.values.size(), 4u) << low << " + " << width;
            EXPECT_LE(ticks.values.size(), 8u) << low << " + " << width;
            // Divides the spacing by its power of ten, which must leave 1, 2 or 5. The small
            // addition matters for spacings such as 0.001: a logarithm rounded to just under -3
            // would be floored to -4 and leave 10.
            const double mantissa =
                ticks.spacing / std::pow(10.0, std::floor(std::log10(ticks.spacing) + 1e-9));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                        std::abs(mantissa - 5) < 1e-9)
                << ticks.spacing;
        }
    }
}

TEST(NiceTicksCounts, ASingleValueGetsOneTickAndNonNumbersNone) {
    const AxisTicks one = niceTicks(2.5, 2.5);
    ASSERT_EQ(one.values.size(), 1u);
    EXPECT_EQ(one.texts.front(), QStringLiteral("2.5"));
    EXPECT_TRUE(niceTicks(0, std::nan("")).values.empty());
    EXPECT_TRUE(niceTicks(-INFINITY, 1).values.empty());
}

TEST(NiceTicksCounts, LargeAndTinyRangesGetSeparatorsOrAnExponent) {
    const AxisTicks large = niceTicks(10'000'000, 30'000'000);
    EXPECT_GE(large.values.size(), 4u);
    EXPECT_EQ(QStringList(large.texts.begin(), large.texts.end()),
              QStringList({"10,000,000", "15,000,000", "20,000,000", "25,000,000", "30,000,000"}));
    const AxisTicks huge = niceTicks(0, 4e13);
    EXPECT_GE(huge.values.size(), 4u);
    EXPECT_EQ(huge.texts.back(), "4e+13");
    const AxisTicks tiny = niceTicks(0, 4e-6);
    EXPECT_GE(tiny.values.size(), 4u);
    // The second tick is used because the first one is zero and would not show the exponent.
    EXPECT_EQ(tiny.texts[1], "1e-06");
    EXPECT_EQ(niceTicks(-2e6, 0).texts.front(), "-2,000,000");
}

TEST(ReadoutText, ShowsTheValueAtTheAxissPrecision) {
    struct Case {
        double value, low, high;
        const char* text;
    };
    // The precision follows the width of the axis, not the value: on 0 to 3e7 the readout is
    // rounded to hundreds. Trailing zeros are dropped, and unlike the large tick texts it has no
    // separators.
    for (const Case& c : {Case{14.500002, 0, 28, "14.5"}, Case{140.00002, 121, 180, "140"},
                          Case{-0.0000001, -1, 1, "0"}, Case{0.0012345678, 0, 0.005, "0.00123457"},
                          Case{12'345'678.9, 0, 3e7, "12345700"}, Case{2.5, 2.5, 2.5, "2.5"}})
        EXPECT_EQ(readoutText(c.value, c.low, c.high), QString::fromLatin1(c.text)) << c.value;
}

TEST(TickText, NoNegativeZero) {
    // Rounded to two decimals this value is zero, but plain formatting would keep the sign and
    // print "-0.00".
    EXPECT_EQ(tickText(-0.00001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(tickText(-0.25, 2), QStringLiteral("-0.25"));
}

} // namespace
