/*
 * Drives a plot selection through its public calls and checks both its own state and the plot
 * set-up computed from it. Variables are set first; choices of axis, held value, scale and
 * inclusion follow, and setupPlotView turns them into geometry that is compared with values worked
 * out by hand. One test replays choices against a small model of the tab's items, so that the
 * returned changes are shown to be enough to keep those items in step.
 */
#include "results/PlotSelection.h"

#include "results/CurrentIndexSet.h"
#include "results/SimulationData.h"

#include <gtest/gtest.h>

#include <array>

using namespace sorvane;

namespace {

IndependentVariable variable(const char* name, float start, float step, uint32_t count,
                             uint32_t stride) {
    IndependentVariable v;
    v.setName(QString::fromLatin1(name));
    v.setStart(start);
    v.setStep(step);
    // The last value lies count - 1 steps after the start: 0.05 with step 0.05 and 4 values stops
    // at 0.2.
    v.setStop(start + step * float(count - 1));
    v.setStridesPerCycle(count);
    v.setStride(stride);
    return v;
}

// Two steppers and the day, as a run lists them: steppers first.
std::vector<IndependentVariable> twoSteppersAndDay() {
    // Strides count rows between changes of value: capacity changes on each row, rate after
    // capacity's 3 values, and the day after 4 × 3 = 12 rows.
    return {variable("/World/Crop/rate", 0.05f, 0.05f, 4, 3),
            variable("/World/Crop/capacity", 50.0f, 25.0f, 3, 1),
            variable("day", 1.0f, 1.0f, 5, 12)};
}

// What the plot tab's items show: each item keeps the code its chooser was given and switches its
// value controls with it; the set-up rule then sets the codes of the items it changed.
struct ItemMirror {
    // These starting values stand for all variables held. Untouched items are compared from the
    // first choice on, so they must agree with a selection fresh from setVariables.
    std::array<uint32_t, 3> codes{};
    std::array<bool, 3> valueControlsEnabled{true, true, true};

    void choose(PlotSelection& selection, size_t item, uint32_t code) {
        codes[item] = code;
        valueControlsEnabled[item] = code == HeldFunction;
        // Applied after the item's own update, because a choice can alter other items. A change
        // carries no code, so the new one is read back from the selection.
        for (const ValueControlsChange& change : selection.chooseFunction(item, code)) {
            codes[change.item] = selection.independentVariables()[change.item].function();
            valueControlsEnabled[change.item] = change.enabled;
        }
    }
};

TEST(PlotSelection, NoSequenceOfChoicesLeavesTwoVariablesOnOneAxis) {
    // Every sequence of four choices (which variable, which code) from all held.
    constexpr int kChoices = 9;
    // 9 choices over 4 steps give 6561 sequences, each with a fresh selection so that none depends
    // on another.
    for (int sequence = 0; sequence < kChoices * kChoices * kChoices * kChoices; ++sequence) {
        PlotSelection selection;
        selection.setVariables(twoSteppersAndDay(), {});
        ItemMirror items;
        int rest = sequence;
        for (int step = 0; step < 4; ++step, rest /= kChoices) {
            // The sequence number is read as base-9 digits, lowest first. Sequence 14 starts with
            // digit 5, which is item 1 with code 2; the next digit, 1, is item 0 with code 1.
            const size_t item = static_cast<size_t>(rest % kChoices / 3);
            const uint32_t code = static_cast<uint32_t>(rest % 3);
            items.choose(selection, item, code);
            const auto& variables = selection.independentVariables();
            SCOPED_TRACE(testing::Message() << "sequence " << sequence << " step " << step);
            ASSERT_EQ(variables[item].function(), code); // the choice itself always stands
            for (size_t a = 0; a < 3; ++a) {
                ASSERT_EQ(items.codes[a], variables[a].function());
                ASSERT_EQ(items.valueControlsEnabled[a], valueControlsEnabled(variables[a]));
                for (size_t b = a + 1; b < 3; ++b) {
                    // Held variables may share their code; only axis codes have to be unique.
                    if (isAxisFunction(variables[a].function())) {
                        ASSERT_NE(variables[a].function(), variables[b].function());
                    }
                }
            }
        }
    }
}

TEST(PlotSelection, UnknownVariablesAndCodesChangeNothing) {
    PlotSelection selection;
    selection.setVariables(twoSteppersAndDay(), {{"flow", false, 1.0f, {1, 0, 0, 1}}});
    // With the day already on an axis, a rejected choice of the same axis would show if it still
    // displaced the day.
    selection.chooseFunction(2, FirstAxisFunction);
    EXPECT_TRUE(selection.chooseFunction(3, FirstAxisFunction).empty());
    EXPECT_TRUE(selection.chooseFunction(0, 3).empty());
    EXPECT_EQ(selection.independentVariables()[0].function(), HeldFunction);
    EXPECT_EQ(selection.independentVariables()[2].function(), FirstAxisFunction);
    EXPECT_FALSE(selection.holdAt(3, 0));
    // There is a single dependent variable, so index 1 is just past the end.
    EXPECT_FALSE(selection.setIncluded(1, true));
    EXPECT_FALSE(selection.setScale(1, 2.0f));
}

TEST(PlotSelection, HeldValuesSelectExactlyTheChosenValue) {
    // Steps that are not exact in binary: start + i × step can round below the i-th value, which
    // the truncating slice would read as the value before.
    const std::vector<IndependentVariable> variables{
        variable("rate", 0.05f, 0.05f, 4, 1), variable("tenths", 0.1f, 0.1f, 1000, 1),
        variable("thirds", -1.0f, 1.0f / 3.0f, 300, 1), variable("day", 1.0f, 1.0f, 365, 1)};
    for (const IndependentVariable& v : variables) {
        for (uint32_t i = 0; i < v.stridesPerCycle(); ++i) {
            const float held = heldValueFor(v, i);
            ASSERT_EQ(heldIndex(v.start(), v.step(), held, v.stridesPerCycle()), i)
                << v.name().toStdString() << " value " << i;
            // The bound grows with the value, and the added 1 keeps it usable near zero, which
            // "thirds" reaches at i = 3.
            ASSERT_NEAR(held, v.value(i), 1e-5f * (1.0f + std::abs(v.value(i))));
        }
    }
    // A value number past the end holds the last value.
    EXPECT_EQ(heldValueFor(variables[0], 9), heldValueFor(variables[0], 3));
}

TEST(PlotSelection, ChoicesReachTheSetUp) {
    // Stepper (2 values, stride 3) and day (3 values): 6 rows; value(r, c) = r + 10 c.
    PlotSelection selection;
    selection.setVariables(
        {variable("/World/rate", 1.0f, 1.0f, 2, 3), variable("day", 1, 1, 3, 1)},
        {{"World/flow", false, 1.0f, {1, 0, 0, 1}}, {"World/level", true, 1.0f, {0, 0, 1, 1}}});
    SimulationData data;
    data.nRowsOfData = 6;
    data.nColumns = 2;
    data.rowsRead = 6;
    for (uint32_t r = 0; r < 6; ++r)
        data.values.insert(data.values.end(), {float(r), float(r + 10)});
    // One maximum per column: 5 for flow and 15 for level. The heights below are divided by
    // level's 15.
    data.yMax = {5.0f, 15.0f};

    EXPECT_TRUE(selection.setupPlotView(&data).clearPlot); // nothing is an axis yet
    selection.chooseFunction(1, FirstAxisFunction);
    const PlotSetup& held0 = selection.setupPlotView(&data);
    ASSERT_FALSE(held0.clearPlot);
    EXPECT_EQ(held0.dimensions, 2u);
    EXPECT_EQ(held0.legendNames, QStringList{QStringLiteral("World/level")});
    // 10 of 15 maps from 0 … 1 onto -1 … 1, giving 1/3.
    EXPECT_FLOAT_EQ(held0.geometry.vertices[1], 10.0f / 15.0f * 2.0f - 1.0f); // row 0

    ASSERT_TRUE(selection.holdAt(0, 1)); // the stepper's second value: rows 3 … 5
    EXPECT_FLOAT_EQ(selection.setupPlotView(&data).geometry.vertices[1],
                    13.0f / 15.0f * 2.0f - 1.0f);
    // The scale halves row 3's 13 to 6.5 while the divisor stays 15, so the curve moves down
    // instead of the axis adapting.
    ASSERT_TRUE(selection.setScale(1, 0.5f));
    EXPECT_FLOAT_EQ(selection.setupPlotView(&data).geometry.vertices[1],
                    6.5f / 15.0f * 2.0f - 1.0f);

    ASSERT_TRUE(selection.setIncluded(0, true));
    ASSERT_TRUE(selection.setIncluded(1, false));
    const PlotSetup& flow = selection.setupPlotView(&data);
    EXPECT_EQ(flow.legendNames, QStringList{QStringLiteral("World/flow")});
    // The colour's alpha comes out as 0.9, not the 1 it was given.
    EXPECT_EQ(flow.colors, (std::vector<PlotColor>{{1, 0, 0, 0.9f}}));

    // The day is still an axis here; having no included output is enough to clear the plot.
    ASSERT_TRUE(selection.setIncluded(0, false));
    EXPECT_TRUE(selection.setupPlotView(&data).clearPlot);
    EXPECT_TRUE(selection.setupPlotView(nullptr).clearPlot);
}

TEST(PlotSelection, SurfaceChoicesCarryTheDependentVariables) {
    DependentVariable flow(QStringLiteral("World/flow"), QStringLiteral("7"));
    flow.setIncludep(true);
    flow.setScale(3.0f);
    flow.setColor(0.0f, {1, 0, 0, 1});
    const auto choices = PlotSelection::surfaceChoices({flow, DependentVariable()});
    // The variable that is not included still gets an entry, so positions match the input list.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].name, QStringLiteral("World/flow"));
    EXPECT_TRUE(choices[0].included);
    EXPECT_EQ(choices[0].scale, 3.0f);
    EXPECT_EQ(choices[0].color, (PlotColor{1, 0, 0, 1}));
    EXPECT_FALSE(choices[1].included);
}

} // namespace
