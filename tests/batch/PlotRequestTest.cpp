// The plot choices of the command line applied to a run's variables, and the small parsers.
#include "batch/PlotRequest.h"
#include "batch/ResultsCsv.h"
#include "results/CurrentIndexSet.h"
#include "results/DependentVariableList.h"
#include "results/IndependentVariableList.h"
#include "results/SliceCsv.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

// Builds a variable of `count` evenly spaced values. Stop is the last value itself, hence count -
// 1, and the constant is the middle of the range: 50, 25 and 3 give 50, 75 and 100, with stop 100
// and constant 75.
IndependentVariable variable(const QString& name, float start, float step, uint32_t count,
                             uint32_t stride) {
    IndependentVariable v;
    v.setName(name);
    v.setStart(start);
    v.setStep(step);
    v.setStop(start + step * static_cast<float>(count - 1));
    v.setStridesPerCycle(count);
    v.setStride(stride);
    v.setConstant(start + step * static_cast<float>(count - 1) * 0.5f);
    return v;
}

// Two steppers and the day, as a run of the crop example gives them.
IndependentVariableList runVariables() {
    // A stride is the number of rows between two neighbouring values, so the last variable changes
    // fastest: day 1, capacity 120 × 1 = 120, rate 3 × 120 = 360, and 4 × 360 = 1440 rows in all.
    IndependentVariableList list;
    list.variables = {variable("/World/Crop/rate", 0.05f, 0.05f, 4, 360),
                      variable("/World/Crop/capacity", 50, 25, 3, 120),
                      variable("day", 91, 1, 120, 1)};
    list.nRowsOfData = 1440;
    return list;
}

std::vector<DependentVariable> runOutputs() {
    // Two outputs end in biomass on purpose, so that the bare name is ambiguous while leafArea is
    // not.
    std::vector<DependentVariable> list = {DependentVariable("World/Crop/Growth/biomass", "1"),
                                           DependentVariable("World/Crop/Growth/leafArea", "2"),
                                           DependentVariable("World/Other/biomass", "3")};
    colorByHue(list);
    return list;
}

// Runs selectPlot against the fixed variables and outputs above, giving nothing when the request
// is refused. The three lists of a request are, in order, the axes, the held values and the
// included outputs.
std::optional<PlotSelection> select(const PlotRequest& request, QString* error = nullptr) {
    PlotSelection selection;
    if (!selectPlot(request, runVariables(), runOutputs(), selection, error))
        return std::nullopt;
    return selection;
}

// The value index the slice selects for a held variable.
uint32_t selectedIndex(const IndependentVariable& v) {
    return heldIndex(v.start(), v.step(), v.constant(), v.stridesPerCycle());
}

// The index -1 stands for no match as well as for an ambiguous one: flow ends two names. A leading
// slash may be missing or extra, but case counts, and a partial path such as Crop/rate does not
// match.
TEST(FindVariable, NamesByFullNamePortPathOrUniqueLastComponent) {
    const QStringList names{"/World/Crop/rate", "day", "World/A/flow", "World/B/flow"};
    struct Case {
        const char* name;
        qsizetype index;
    };
    for (const Case& c :
         {Case{"/World/Crop/rate", 0}, Case{"World/Crop/rate", 0}, Case{"rate", 0}, Case{"day", 1},
          Case{"/World/A/flow", 2}, Case{"World/B/flow", 3}, Case{"flow", -1}, Case{"Rate", -1},
          Case{"", -1}, Case{"Crop/rate", -1}, Case{"/day", 1}})
        EXPECT_EQ(findVariable(names, c.name), c.index) << c.name;
}

TEST(SelectPlot, AxesTakeTheSlotsInTheOrderGiven) {
    // The selection keeps the run's order of rate, capacity and day, whatever the order of the
    // axes. A function of 1 or 2 is the axis slot, and 0 marks a variable that is no axis.
    const auto selection = select({{"day", "rate"}, {}, {}});
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->independentVariables()[0].function(), 2u); // rate: given second
    EXPECT_EQ(selection->independentVariables()[1].function(), 0u);
    EXPECT_EQ(selection->independentVariables()[2].function(), 1u);
}

TEST(SelectPlot, HeldValuesAndTheirRange) {
    // The holds are given in another order than the run's variables, so they have to be matched by
    // name.
    const auto selection = select({{"day"}, {"capacity=75", "rate=0.2"}, {}});
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->independentVariables()[1].constant(), 75.0f);
    EXPECT_EQ(selectedIndex(selection->independentVariables()[1]), 1u);
    // 0.2 is not exactly 0.05 + 3 × 0.05 in single precision; the fourth value is still the one.
    EXPECT_EQ(selectedIndex(selection->independentVariables()[0]), 3u);
    // Between two values the nearer one is held.
    const auto between = select({{"day"}, {"rate=0.14", "capacity=60"}, {}});
    ASSERT_TRUE(between);
    // In steps from the start, 0.14 lies at (0.14 - 0.05) / 0.05 = 1.8, which rounds to index 2,
    // and 60 lies at (60 - 50) / 25 = 0.4, which rounds to 0.
    EXPECT_EQ(selectedIndex(between->independentVariables()[0]), 2u);
    EXPECT_EQ(selectedIndex(between->independentVariables()[1]), 0u);
    // Unheld variables stay at the middle of their range, as a new run leaves them.
    const auto defaults = select({{"day"}, {}, {}});
    EXPECT_EQ(defaults->independentVariables()[1].constant(), 75.0f);

    struct Case {
        const char* hold;
        const char* message;
    };
    // Values outside the range are refused and not moved to its nearest end. An empty value still
    // counts as NAME=VALUE and fails as a number, while an empty name or a missing equals sign
    // fails as the form itself.
    for (const Case& c :
         {Case{"capacity=125", "outside the range of /World/Crop/capacity (50 to 100)"},
          Case{"capacity=49.9", "outside the range"}, Case{"capacity=lots", "is not a number"},
          Case{"capacity=", "is not a number"}, Case{"capacity", "is not NAME=VALUE"},
          Case{"=3", "is not NAME=VALUE"},
          Case{"height=3", "unknown independent variable \"height\""},
          Case{"day=100", "day is an axis and cannot be held"}}) {
        QString error;
        EXPECT_FALSE(select({{"day"}, {c.hold}, {}}, &error)) << c.hold;
        EXPECT_TRUE(error.contains(c.message)) << c.hold << ": " << error.toStdString();
    }
}

TEST(SelectPlot, AxisMistakes) {
    struct Case {
        QStringList axes;
        const char* message;
    };
    // An axis list needs one or two different known names; each row breaks one part of that rule.
    for (const Case& c :
         {Case{{}, "no --axis given"}, Case{{"day", "rate", "capacity"}, "at most two"},
          Case{{"day", "day"}, "day is given as an axis twice"},
          Case{{"time"}, "unknown independent variable \"time\""}}) {
        QString error;
        EXPECT_FALSE(select({c.axes, {}, {}}, &error)) << c.message;
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

TEST(SelectPlot, IncludedVariablesAndScales) {
    // An empty include list means every output, each at scale 1.
    const auto all = select({{"day"}, {}, {}});
    ASSERT_TRUE(all);
    for (const PlotSurfaceChoice& choice : all->dependentVariables()) {
        EXPECT_TRUE(choice.included);
        EXPECT_EQ(choice.scale, 1.0f);
    }
    // Once any output is named, those not named are left out. A scale may follow the name after a
    // colon, and without one it is 1.
    const auto some = select({{"day"}, {}, {"leafArea:2.5", "World/Other/biomass"}});
    ASSERT_TRUE(some);
    EXPECT_FALSE(some->dependentVariables()[0].included);
    EXPECT_TRUE(some->dependentVariables()[1].included);
    EXPECT_EQ(some->dependentVariables()[1].scale, 2.5f);
    EXPECT_TRUE(some->dependentVariables()[2].included);
    EXPECT_EQ(some->dependentVariables()[2].scale, 1.0f);
    // Colours come from the run, not from the choices.
    EXPECT_EQ(some->dependentVariables()[0].color, runOutputs()[0].color());

    // In turn: a name that fits two outputs, a name that fits none, and a scale that is not a
    // number.
    for (const char* include : {"biomass", "height", "leafArea:wide"}) {
        QString error;
        EXPECT_FALSE(select({{"day"}, {}, {include}}, &error)) << include;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ImageSize, WidthByHeightWithinBounds) {
    // The error pointer may be null. Spaces around the numbers and a capital X are accepted.
    EXPECT_EQ(parseImageSize("800x600", nullptr), QSize(800, 600));
    EXPECT_EQ(parseImageSize(" 64 X 48 ", nullptr), QSize(64, 48));
    // These are a missing height, a zero on either side, negative numbers, a width that is too
    // large, letters, a third number and an empty text.
    for (const char* bad : {"800", "0x10", "10x0", "-5x5", "8193x10", "axb", "10x10x10", ""})
        EXPECT_FALSE(parseImageSize(bad, nullptr)) << bad;
}

// A comma, a quote or a line break makes a field quoted, and quotes inside it are doubled. A line
// break stays as it is within the quotes, so such a field spans two lines of the file.
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(csvText("/World/Pump/rate"), "/World/Pump/rate");
    EXPECT_EQ(csvText("a,b"), "\"a,b\"");
    EXPECT_EQ(csvText("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvText("two\nlines"), "\"two\nlines\"");
}

} // namespace
} // namespace sorvane
