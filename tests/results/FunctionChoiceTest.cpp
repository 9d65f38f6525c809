/*
 * Checks what a new function code on one independent variable does to the others. A test stores
 * the new code first and then calls applyFunctionChoice with that variable's index, which edits
 * the vector in place and returns the value controls to switch on or off. A table of single
 * choices pins both the resulting codes and the order of that list. A longer run on one shared
 * vector checks that codes 1 and 2 do not end up on two variables.
 */
#include "results/FunctionChoice.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace sorvane;

namespace sorvane {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in sorvane and not in the
// unnamed namespace below.
void PrintTo(const ValueControlsChange& change, std::ostream* out) {
    *out << "{item " << change.item << (change.enabled ? ", enabled}" : ", disabled}");
}
} // namespace sorvane

namespace {

std::vector<IndependentVariable> withCodes(std::vector<uint32_t> codes) {
    std::vector<IndependentVariable> variables(codes.size());
    for (size_t n = 0; n < codes.size(); ++n) {
        variables[n].setFunction(codes[n]);
    }
    return variables;
}

std::vector<uint32_t> codesOf(const std::vector<IndependentVariable>& variables) {
    std::vector<uint32_t> codes;
    for (const IndependentVariable& v : variables) {
        codes.push_back(v.function());
    }
    return codes;
}

struct ChoiceCase {
    const char* name;
    std::vector<uint32_t> before; // codes with the changed variable's new code already stored
    size_t changed;
    std::vector<uint32_t> after;
    // Order counts in the comparison: the changed variable's own entry comes first, then that of
    // the variable put back to 0.
    std::vector<ValueControlsChange> controls;
};

class FunctionChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FunctionChoice, KeepsEachAxisCodeOnOneVariable) {
    const ChoiceCase& c = GetParam();
    std::vector<IndependentVariable> variables = withCodes(c.before);
    EXPECT_EQ(applyFunctionChoice(variables, c.changed), c.controls);
    EXPECT_EQ(codesOf(variables), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, FunctionChoice,
    ::testing::Values(
        // B chooses 1 while A has 1: A is held again and its controls come back.
        ChoiceCase{"SameAxisCodeMovesOver", {1, 1, 0}, 1, {0, 1, 0}, {{1, false}, {0, true}}},
        ChoiceCase{"SecondCodeKeepsTheFirst", {1, 2, 0}, 1, {1, 2, 0}, {{1, false}}},
        ChoiceCase{"SecondCodeMovesOver", {2, 1, 2}, 2, {0, 1, 2}, {{2, false}, {0, true}}},
        ChoiceCase{"HeldChangesNoOther", {1, 0, 2}, 1, {1, 0, 2}, {{1, true}}},
        ChoiceCase{"HeldAgain", {0, 2, 0}, 2, {0, 2, 0}, {{2, true}}},
        ChoiceCase{"OutOfRangeChangesNothing", {1, 2}, 5, {1, 2}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FunctionChoice, AnySequenceOfChoicesLeavesAxisCodesUnique) {
    std::vector<IndependentVariable> variables = withCodes({0, 0, 0, 0});
    // The second choice takes code 1 from variable 0, the fourth takes code 2 from variable 2, and
    // {1, 0} gives code 1 up.
    const std::pair<size_t, uint32_t> choices[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {0, 2},
                                                   {1, 0}, {3, 1}, {2, 1}, {0, 1}, {3, 2}};
    for (const auto& [item, code] : choices) {
        variables[item].setFunction(code);
        const auto controls = applyFunctionChoice(variables, item);
        for (const ValueControlsChange& change : controls) {
            EXPECT_EQ(change.enabled, valueControlsEnabled(variables[change.item]));
        }
        for (uint32_t axis : {1u, 2u}) {
            const auto codes = codesOf(variables);
            // At most one, not exactly one: after {1, 0} no variable has code 1.
            EXPECT_LE(std::count(codes.begin(), codes.end(), axis), 1);
        }
        EXPECT_EQ(variables[item].function(), code);
    }
}

} // namespace
