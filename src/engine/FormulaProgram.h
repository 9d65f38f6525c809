#pragma once

#include <muParser.h>

#include <optional>
#include <vector>

namespace sorvane {

// A formula muparser has compiled, run by a loop of the engine's own over muparser's byte code:
// the same operations on the same numbers in the same order, so the same result to the bit,
// without the library's per-call setup, which cost more than the arithmetic of a short formula.
// It reads the variables at the addresses the parser bound. Only the operators, comparisons,
// variables, numbers, the ternary and functions of one to three arguments are run here; a
// formula with anything else (a function of any number of arguments, a string, an assignment)
// is left to muparser.
class FormulaProgram {
public:
    // The program of `parser`'s compiled formula, or nothing when it holds a token this does not
    // run. The parser must have evaluated the formula once (which compiles it) and must not be
    // changed while the program is in use.
    static std::optional<FormulaProgram> from(const mu::ParserBase& parser);

    double evaluate() const;

private:
    // muparser's codes, and beyond them a binary operator whose right operand is a variable or a
    // number pushed just before it, done as one step: the same operation on the same numbers.
    enum Operand : int { onStack = 0, aVariable = 1, aNumber = 2 };
    static constexpr int fused(int code, Operand operand) { return code + 64 * operand; }

    struct Op {
        int code = mu::cmEND;
        const double* variable = nullptr;
        double factor = 0; // cmVARMUL's
        double value = 0;  // a number, or cmVARMUL's addend
        int jump = 0;      // the ternary's, in ops
        int arguments = 0; // a function's
        mu::generic_callable_type function{};
    };

    void fuseOperands();

    std::vector<Op> ops_;
    mutable std::vector<double> stack_;
};

} // namespace sorvane
