#pragma once

#include <muParser.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// A formula muparser has compiled, run by a loop of the engine's own over muparser's byte code:
// the same operations on the same numbers in the same order, so the same result to the bit,
// without the library's per-call setup, which cost more than the arithmetic of a short formula.
// It reads the variables at the addresses the parser bound. Only the operators, comparisons,
// variables, numbers, the ternary, functions of one to three arguments and functions of any
// number of arguments (min, max, sum, ...) are run here; a formula with anything else (a string,
// an assignment, a list) is left to muparser.
//
// The loop keeps the top of the stack in a register rather than in memory, and runs common
// runs of codes as one step: an operand with the binary operator after it, two operands with
// the operator after them ("day >= 100" is one step, not three), a ternary's condition with its
// test, no step for the end of a ternary, and a ternary's "else" that ends the formula as that
// end. A short formula is a handful of steps, each the arithmetic it stands for.
class FormulaProgram {
public:
    // The program of `parser`'s compiled formula, or nothing when it holds a token this does not
    // run. The parser must have evaluated the formula once (which compiles it) and must not be
    // changed while the program is in use.
    static std::optional<FormulaProgram> from(const mu::ParserBase& parser);

    double evaluate() const;

private:
    // Where a binary operator's operands are: on the stack (muparser's own codes), the left one
    // on the stack and the right one a variable or a number pushed just before the operator, or
    // both pushed just before it. Each is the same operation on the same numbers.
    enum Operands : int {
        onStack = 0,
        aVariable = 1,
        aNumber = 2,
        twoVariables = 3,
        variableNumber = 4,
        numberVariable = 5,
        twoNumbers = 6,
    };
    static constexpr int fused(int code, Operands operands) { return code + 64 * operands; }
    // A binary operator whose result is a ternary's condition, taken at once: the same test of
    // the same number, without putting it on the stack to take it off again.
    static constexpr int branching(int code) { return code + 64 * 7; }
    static constexpr bool isBranching(int code) { return code >= 64 * 7 && code < 64 * 14; }
    // A variable or a number that is the formula's last value, given at once.
    static constexpr int returnsVariable = 64 * 14;
    static constexpr int returnsNumber = 64 * 14 + 1;

    struct Op {
        int code = mu::cmEND;
        int jump = 0;      // the ternary's, in ops: from this op to the one before its target
        int arguments = 0; // a function's; a negative count for one of any number
        const double* variable = nullptr;
        const double* right = nullptr; // the right variable of two pushed operands
        double value = 0;              // a number, the right number of two, or cmVARMUL's addend
        double left = 0;               // the left number of two pushed operands
        double factor = 0;             // cmVARMUL's
        mu::generic_callable_type function{};
        std::size_t token = 0;  // the first of muparser's tokens this op runs
        std::size_t target = 0; // a jump's token: the "else" or the end of the ternary
    };

    void fuseOperands();
    void fusePushedOperands();
    void fuseConditions();
    void dropEndifs();
    void placeJumps();
    void endWithLastOperand();

    std::vector<Op> ops_;
    mutable std::vector<double> stack_;
};

} // namespace sorvane
