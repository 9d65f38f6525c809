#pragma once

#include <muParser.h>

#include <optional>
#include <vector>

namespace sorvane {

// The comparisons of a clock variable with numbers that a compiled formula makes ("day >= 100",
// "110 > day"), when those are the only way it reads that variable. Such a formula gives the
// same result, to the bit, for every value of the clock at which each comparison comes out the
// same, so a formula of a laying window or a season need not be evaluated again until the clock
// reaches the next number it is compared with.
class ClockComparisons {
public:
    // The comparisons of `clock` in `parser`'s compiled formula, or nothing when the formula
    // reads it in any other way (in arithmetic, as a function's argument, on its own). A formula
    // that does not read it at all has none. The parser must have evaluated the formula once.
    static std::optional<ClockComparisons> of(const mu::ParserBase& parser, const double* clock);

    // The last value of the clock, from `clock` on, at which every comparison still comes out
    // as it does at `clock` while the clock only goes forward: infinity when none will change.
    double sameThrough(double clock) const;

    // Takes in `other`'s comparisons too: the outcomes of a component's formulas all hold
    // through the least of their days.
    void add(const ClockComparisons& other);

private:
    struct Comparison {
        int code = 0; // muparser's, with the clock on the left: "day < 110"
        double number = 0;
    };
    std::vector<Comparison> comparisons_;
};

} // namespace sorvane
