// The engine's own loop over muparser's byte code against muparser itself: for every formula
// it takes on, the same result to the bit on inputs that reach every branch and edge.
#include "engine/FormulaProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using sorvane::FormulaProgram;

namespace {

struct Bound {
    double day = 0;
    double a = 0;
    double b = 0;
    mu::Parser parser;

    explicit Bound(const std::string& formula) {
        parser.DefineVar("day", &day);
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.SetExpr(formula);
        parser.Eval();
    }
};

std::vector<double> edgeValues() {
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,
            -0.0,
            1.0,
            -1.0,
            0.5,
            2.0,
            3.0,
            99.999,
            100.0,
            109.5,
            110.0,
            1e-310,
            1e300,
            -1e300,
            inf,
            -inf,
            std::numeric_limits<double>::quiet_NaN(),
            0.1,
            7.25};
}

bool sameBits(double x, double y) {
    return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y) ||
           (std::isnan(x) && std::isnan(y));
}

} // namespace

TEST(FormulaProgram, GivesMuparsersResultsToTheBit) {
    const std::vector<std::string> formulas{
        "day >= 100 && day < 110 ? a / 10 : 0",
        "a / 100",
        "2 * a + day",
        "a * 3 + 4",
        "a - b * 2.5 - 1",
        "a^2 + b^3 - a^4",
        "a^b",
        "(a + 1) * (b - 2) / (a * b + 0.3)",
        "a <= b || a == 3 ? a != b : a > b",
        "a < 0 ? -a : a",
        "sin(a) + cos(b) * exp(0.01 * day)",
        "sqrt(abs(a)) + log(abs(b) + 1)",
        "a > 1 ? (b > 1 ? 1 : 2) : (b < -1 ? 3 : 4)",
        "1 - a / (1 + b)",
        "day",
        "42",
        "a * a * a",
        "(a + b) * 2 + (a - b) / 3 * day",
        "a > 1 ? b + 2 : b - a",
        "a ? b : 3 * b + 1",
        "a && b || day > 100 ? day - 100 : (a < b ? a : b / 2)",
        // A ternary inside operators, before and after them, and ternaries in a chain: the
        // jumps must land past the folded steps, on both paths.
        "a + (b > 0 ? 1 : 2)",
        "(a > 0 ? b : 0) * 2 + day",
        "day - (a > b ? a : b) / (a < 0 ? 2 : 3)",
        "a > 0 ? b : a < 0 ? -b : 0",
        "1 + 2 * (day > 3) - (a <= b)",
        "(a > 1 ? a : b) ^ 2 + (b > 1 ? b : a) ^ a",
        "sin(a > 0 ? a : b) + atan2(a, b > 0 ? b : 1)",
        // Both operands pushed before their operator, in every combination.
        "a * b - day / a + (b - day)",
        "day >= a && day < b",
        "2 - a + (3 < b) * (a == b)",
        // A ternary's condition in every form, and ternaries that end the formula or not.
        "a > b ? 1 : 2",
        "a >= 1 ? a : b",
        "1 < a ? a : b",
        "a + b > 1 ? a : -b",
        "a + b > a ? day : 2",
        "a + b > a * b ? 1 : 0",
        "a - b ? a : b",
        "a ? (b > 0 ? 1 : 2) : 3",
        "(a > 0 ? (b > 0 ? a : b) : day) + 1",
        // The same with a value waiting below the ternary, which its test must leave in place.
        "day - (a > b ? 1 : 2)",
        "day - (1 < a ? a : b)",
        "day - (a + b > 1 ? a : -b)",
        "day * (a + b > a ? 2 : 3)",
        "b / (a + b > a * b ? 1 : 2)",
        // Functions of any number of arguments, alone and with values waiting below them.
        "250 / max(a, 0.5)",
        "min(a, b, day)",
        "day - sum(a, b) * avg(a, b, 3, day)",
        "max(a) + min(a > b ? a : b, 2, b * day) / 2",
        // Formulas that end with a variable or a number.
        "a ? b : day",
        "a > b ? b : 3",
        "a ? (b > 0 ? 1 : 2) : 3",
        "b",
    };
    std::mt19937_64 random(20261219);
    std::uniform_real_distribution<double> wide(-200, 200);
    for (const std::string& formula : formulas) {
        SCOPED_TRACE(formula);
        Bound bound(formula);
        const std::optional<FormulaProgram> program = FormulaProgram::from(bound.parser);
        ASSERT_TRUE(program.has_value());
        std::vector<std::array<double, 3>> inputs;
        for (const double x : edgeValues())
            for (const double y : edgeValues())
                inputs.push_back({105.0, x, y});
        for (int i = 0; i < 3000; ++i)
            inputs.push_back({wide(random), wide(random), wide(random)});
        for (const auto& [day, a, b] : inputs) {
            bound.day = day;
            bound.a = a;
            bound.b = b;
            const double expected = bound.parser.Eval();
            const double got = program->evaluate();
            ASSERT_TRUE(sameBits(expected, got))
                << "day " << day << " a " << a << " b " << b << ": " << expected << " vs " << got;
        }
    }
}

TEST(FormulaProgram, LeavesToMuparserWhatItDoesNotRun) {
    for (const std::string formula : {"a, b", "a = b + 1", "b = 2, a + b"}) {
        SCOPED_TRACE(formula);
        Bound bound(formula);
        EXPECT_FALSE(FormulaProgram::from(bound.parser).has_value());
    }
}
