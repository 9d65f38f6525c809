// Which formulas read the day only by comparing it with numbers, and through which day the
// outcome of those comparisons stays as it is: a formula held through that day must give what it
// gives when evaluated, at every day up to it.
#include "engine/ClockComparisons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using sorvane::ClockComparisons;

namespace {

struct ClockedFormula {
    double day = 0;
    double t = 0;
    double a = 0;
    mu::Parser parser;

    explicit ClockedFormula(const std::string& formula) {
        parser.DefineVar("day", &day);
        parser.DefineVar("t", &t);
        parser.DefineVar("a", &a);
        parser.SetExpr(formula);
        parser.Eval();
    }
    std::optional<ClockComparisons> comparisons() const {
        return ClockComparisons::of(parser, &day);
    }
};

constexpr double never = std::numeric_limits<double>::infinity();

double below(double x) {
    return std::nextafter(x, -never);
}

TEST(ClockComparisons, TellsTheLastDayEachComparisonComesOutTheSame) {
    struct Case {
        const char* formula;
        double day;
        double through;
    };
    const Case cases[] = {
        {"day >= 100", 5, below(100)},
        {"day >= 100", 100, never},
        {"day < 110", 109.5, below(110)},
        {"day < 110", 110, never},
        {"day <= 3", 3, 3},
        {"day <= 3", 3.5, never},
        {"day > 3", 2, 3},
        {"day > 3", 4, never},
        {"day == 4", 1, below(4)},
        {"day == 4", 4, 4},
        {"day == 4", 4.25, never},
        {"day != 4", 4, 4},
        // The number on the left: the same comparisons read the other way round.
        {"100 <= day", 5, below(100)},
        {"3 > day", 2, below(3)},
        {"3 >= day", 3, 3},
        {"4 == day", 1, below(4)},
        // Several comparisons: the earliest that can change.
        {"day >= 100 && day < 110 ? a / 10 : 0", 1, below(100)},
        {"day >= 100 && day < 110 ? a / 10 : 0", 100, below(110)},
        {"day >= 100 && day < 110 ? a / 10 : 0", 200, never},
        {"day > 50 ? (day < 60) * a : a", 55, below(60)},
        // A comparison with no number that the day can pass.
        {"day < 0/0", 3, never},
        // No comparison of the day at all.
        {"a * 2", 7, never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " on day " + std::to_string(c.day));
        ClockedFormula formula(c.formula);
        const std::optional<ClockComparisons> comparisons = formula.comparisons();
        ASSERT_TRUE(comparisons);
        EXPECT_EQ(comparisons->sameThrough(c.day), c.through);

        // What the promise means: the formula gives the same bits at every day from here to
        // there, and (for a finite day) another value somewhere past it.
        formula.a = 3;
        formula.day = c.day;
        const double at = formula.parser.Eval();
        if (std::isfinite(c.through)) {
            formula.day = c.through;
            EXPECT_EQ(formula.parser.Eval(), at);
            formula.day = std::nextafter(c.through, never);
            EXPECT_NE(formula.parser.Eval(), at);
        }
    }
}

TEST(ClockComparisons, RefusesAFormulaThatReadsTheDayOtherwise) {
    for (const char* formula :
         {"day", "day * 2 >= 100", "abs(day) == 3", "day + 1 > 4", "day^2 > 4", "day >= a",
          "a < day", "min(day, 5)", "day > 3 ? day : 0"}) {
        SCOPED_TRACE(formula);
        EXPECT_FALSE(ClockedFormula(formula).comparisons());
    }
}

TEST(ClockComparisons, IgnoresOtherVariables) {
    // `t` is a clock of its own, which a caller asks about separately.
    const std::optional<ClockComparisons> comparisons = ClockedFormula("t > 3").comparisons();
    ASSERT_TRUE(comparisons);
    EXPECT_EQ(comparisons->sameThrough(1), never);
}

} // namespace
