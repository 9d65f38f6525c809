/*
 * Turns the byte code of a muparser formula into a shorter list of steps and runs it. `from`
 * copies the tokens into ops, giving up on the whole formula at the first one it cannot run, then
 * rewrites the list in passes that fold operands, operators and tests together, drop the ternary
 * ends, place the jumps and shorten the ending. Each op remembers the first token it came from,
 * which is how jumps survive the folding. `evaluate` then walks the list, with the top value in a
 * local and the rest in `stack_`.
 */
#include "engine/FormulaProgram.h"

#include <algorithm>
#include <cmath>

namespace {

// muparser numbers its comparisons, arithmetic and logical operators up to cmLOR, so one bound
// covers them. Power is left out because `evaluate` has only the stack form of it: a folded power
// would have no case there.
bool isBinary(int code) {
    return code <= mu::cmLOR && code != mu::cmPOW;
}

} // namespace

namespace sorvane {

// Nothing is caught here, so an error muparser raises while evaluating the formula reaches the
// caller. A token that cannot be run gives an empty result, never part of a program.
std::optional<FormulaProgram> FormulaProgram::from(const mu::ParserBase& parser) {
    // One formula, not a list of them separated by commas: its result is the stack's first.
    int results = 0;
    parser.Eval(results);
    if (results != 1)
        return std::nullopt;
    const mu::ParserByteCode& code = parser.GetByteCode();
    const mu::SToken* const tokens = code.GetBase();
    FormulaProgram program;
    for (std::size_t i = 0; i < code.GetSize(); ++i) {
        const mu::SToken& token = tokens[i];
        Op op;
        op.code = token.Cmd;
        // The token's number stays with the op while folding shifts positions in the list, and
        // `placeJumps` finds the landings by it.
        op.token = i;
        switch (token.Cmd) {
        case mu::cmLE:
        case mu::cmGE:
        case mu::cmNEQ:
        case mu::cmEQ:
        case mu::cmLT:
        case mu::cmGT:
        case mu::cmADD:
        case mu::cmSUB:
        case mu::cmMUL:
        case mu::cmDIV:
        case mu::cmPOW:
        case mu::cmLAND:
        case mu::cmLOR:
        case mu::cmENDIF:
        case mu::cmEND:
            break;
        case mu::cmIF:
        case mu::cmELSE:
            // muparser goes on after the token its offset leads to.
            if (token.Oprt.offset <= 0 || i + std::size_t(token.Oprt.offset) >= code.GetSize())
                return std::nullopt;
            // Still a token number: the landing's place among the ops is unknown until the folding
            // is done.
            op.target = i + std::size_t(token.Oprt.offset);
            break;
        case mu::cmVAR:
        case mu::cmVARPOW2:
        case mu::cmVARPOW3:
        case mu::cmVARPOW4:
            op.variable = token.Val.ptr;
            break;
        // Stands for variable * factor + value: 2 * x + 3 has 2 as the factor and 3 as the value,
        // so x = 5 gives 13.
        case mu::cmVARMUL:
            op.variable = token.Val.ptr;
            op.factor = token.Val.data;
            op.value = token.Val.data2;
            break;
        case mu::cmVAL:
            op.value = token.Val.data2;
            break;
        case mu::cmFUNC:
            // A function of any number of arguments (min, max, sum, ...) is told how many it
            // has as a negative count.
            if (token.Fun.argc == 0 || token.Fun.argc > 3)
                return std::nullopt;
            // max(a, b, c), for example, has -3 here and keeps the sign, by which `evaluate` picks
            // the call that takes an array.
            op.arguments = token.Fun.argc;
            op.function = token.Fun.cb;
            break;
        // One token without a case is enough to leave the whole formula to muparser.
        default:
            return std::nullopt;
        }
        program.ops_.push_back(op);
    }
    // The loop in `evaluate` has no bound check and stops only at an op that returns, so a list
    // that does not finish with cmEND is refused.
    if (program.ops_.empty() || program.ops_.back().code != mu::cmEND)
        return std::nullopt;
    // The order matters. The second pass looks for operators the first has folded, and the third
    // takes operators in their final form. The ternary ends must go before jumps are counted in
    // ops, and the last pass reads those jumps. For day >= 100 ? 2 : 3 the nine tokens become four
    // ops: the comparison with its test, the 2, an end, and the 3 returned at once.
    program.fuseOperands();
    program.fusePushedOperands();
    program.fuseConditions();
    program.dropEndifs();
    program.placeJumps();
    program.endWithLastOperand();
    // Room for every value below the top; index 0 stays unused, as in muparser.
    program.stack_.assign(code.GetMaxStackSize() + 2, 0.0);
    return program;
}

// Folds each variable or number followed by a binary operator into that operator. A jump never
// lands between the two: execution goes on after an "else" or the end of a ternary, and neither
// is an operand.
void FormulaProgram::fuseOperands() {
    std::vector<Op> joined;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        const bool operand = op.code == mu::cmVAR || op.code == mu::cmVAL;
        if (operand && i + 1 < ops_.size() && isBinary(ops_[i + 1].code)) {
            // The copy keeps the operand's address or number and its token, the first of the two,
            // so a jump that lands on the operand still finds the joined op. In a - b only b is
            // folded here; a waits for the next pass.
            Op both = op;
            both.code = fused(ops_[i + 1].code, op.code == mu::cmVAR ? aVariable : aNumber);
            joined.push_back(both);
            ++i;
            continue;
        }
        joined.push_back(op);
    }
    ops_ = std::move(joined);
}

// Folds a variable or number pushed just before an operator with a folded right operand: both
// operands and the operator in one step.
void FormulaProgram::fusePushedOperands() {
    std::vector<Op> joined;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        const bool operand = op.code == mu::cmVAR || op.code == mu::cmVAL;
        // Dividing by 64 undoes `fused`: cmGE + 64 * 2 gives kind 2, `aNumber`, and the remainder
        // is cmGE again. This needs muparser's own codes to stay below 64. When there is no next
        // op, cmEND gives kind 0 and nothing is folded.
        const int next = i + 1 < ops_.size() ? ops_[i + 1].code : mu::cmEND;
        const int kind = next / 64;
        const int binary = next % 64;
        if (!operand || (kind != aVariable && kind != aNumber) || !isBinary(binary)) {
            joined.push_back(op);
            continue;
        }
        // This operator expected its left operand on top of the stack, and the op before it is the
        // push that put it there, so the push can go.
        const Op& right = ops_[i + 1];
        Op both = op; // the left operand's token, variable and number
        const bool leftVariable = op.code == mu::cmVAR;
        if (kind == aVariable) {
            both.right = right.variable;
            both.code = fused(binary, leftVariable ? twoVariables : numberVariable);
        } else {
            both.value = right.value;
            both.code = fused(binary, leftVariable ? variableNumber : twoNumbers);
        }
        // `evaluate` reads `value` as the right number, so a left number goes to `left`: 100 <=
        // day has 100 in `left` and the address of `day` in `right`.
        if (!leftVariable)
            both.left = op.value;
        joined.push_back(both);
        ++i;
    }
    ops_ = std::move(joined);
}

// Folds each binary operator, in any of its forms, with the ternary's test that takes its result.
// The test is never a jump's landing: it follows a binary operator, not an "else" or an end.
void FormulaProgram::fuseConditions() {
    std::vector<Op> joined;
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        // The seven forms take the codes below 64 * 7, and the remainder gives back the operator.
        // Other tests, such as a bare variable or a function call, keep cmIF as a step of their
        // own.
        const bool binary = op.code < branching(0) && isBinary(op.code % 64);
        if (binary && i + 1 < ops_.size() && ops_[i + 1].code == mu::cmIF) {
            // Operands and first token stay those of the operator; only the target comes from the
            // test. `branching` adds 64 * 7 to the code, so each form keeps a code of its own.
            Op both = op;
            both.code = branching(op.code);
            both.target = ops_[i + 1].target;
            joined.push_back(both);
            ++i;
            continue;
        }
        joined.push_back(op);
    }
    ops_ = std::move(joined);
}

// The end of a ternary does nothing: the jumps go past it instead.
void FormulaProgram::dropEndifs() {
    // This must wait until the operands are folded. In x + (a ? 1 : 2) the ternary's end stands
    // between the 2 and the +. Without it the 2 would be folded into the +, and the branch that
    // gives 1 would jump past the addition.
    std::erase_if(ops_, [](const Op& op) { return op.code == mu::cmENDIF; });
}

// Each jump goes to the op before the first one after its target token, so that the loop's next
// step is that op.
void FormulaProgram::placeJumps() {
    // Going forward, an inner "else" is handled before the outer "else" it lands on has become an
    // end, so it stays a jump and takes one more step.
    for (std::size_t j = 0; j < ops_.size(); ++j) {
        Op& op = ops_[j];
        if (op.code != mu::cmIF && op.code != mu::cmELSE && !isBranching(op.code))
            continue;
        // Token numbers rise along the list, so the first one past the target is the nearest. The
        // search also passes over the dropped ends of nested ternaries, however many follow each
        // other.
        const auto landing = std::find_if(ops_.begin(), ops_.end(),
                                          [&](const Op& o) { return o.token > op.target; });
        // For day >= 100 ? 2 : 3 the test is op 0 with the "else", token 5, as its target. The
        // first op past it is the 3, at index 3, so the jump is 3 - 1 - 0 = 2, and the loop's own
        // increment makes up the last step.
        op.jump = int(landing - ops_.begin()) - 1 - int(j);
        // An "else" that goes to the end gives the value it has: it is the end.
        if (op.code == mu::cmELSE && landing->code == mu::cmEND)
            op.code = mu::cmEND;
    }
}

// A formula that ends by pushing a variable or a number ends with it, unless a jump goes to the
// end itself (which then gives what the jump brought).
void FormulaProgram::endWithLastOperand() {
    const std::size_t end = ops_.size() - 1;
    // With cmEND alone there is no earlier op to look at.
    if (end == 0 || (ops_[end - 1].code != mu::cmVAR && ops_[end - 1].code != mu::cmVAL))
        return;
    // An "else" that went straight to the end is a cmEND by now and no longer counts as a jump. A
    // jump that still lands on the final cmEND needs it: without it the loop would run past the
    // list.
    for (std::size_t j = 0; j < end; ++j) {
        const Op& op = ops_[j];
        const bool jumps = op.code == mu::cmIF || op.code == mu::cmELSE || isBranching(op.code);
        if (jumps && j + std::size_t(op.jump) + 1 == end)
            return;
    }
    // The formula x becomes a single step that returns x without touching the stack. Jumps are
    // relative and none lands on the removed op, so they stay right.
    Op& last = ops_[end - 1];
    last.code = last.code == mu::cmVAR ? returnsVariable : returnsNumber;
    ops_.pop_back();
}

// Each binary operator seven times: on the stack's top two, with its right operand a variable or
// a number, and with both operands pushed just before it. The top of the stack is `top`, in a
// register; `below` counts the values under it, in `stack`.
#define SORVANE_BINARY(CODE, EXPRESSION)                                                           \
    case CODE: {                                                                                   \
        const double left = stack[below--];                                                        \
        const double right = top;                                                                  \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, aVariable): {                                                                 \
        const double left = top;                                                                   \
        const double right = *op->variable;                                                        \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, aNumber): {                                                                   \
        const double left = top;                                                                   \
        const double right = op->value;                                                            \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, twoVariables): {                                                              \
        stack[++below] = top;                                                                      \
        const double left = *op->variable;                                                         \
        const double right = *op->right;                                                           \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, variableNumber): {                                                            \
        stack[++below] = top;                                                                      \
        const double left = *op->variable;                                                         \
        const double right = op->value;                                                            \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, numberVariable): {                                                            \
        stack[++below] = top;                                                                      \
        const double left = op->left;                                                              \
        const double right = *op->right;                                                           \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, twoNumbers): {                                                                \
        stack[++below] = top;                                                                      \
        const double left = op->left;                                                              \
        const double right = op->value;                                                            \
        top = (EXPRESSION);                                                                        \
        break;                                                                                     \
    }

// The same seven forms as conditions of a ternary: the result is tested and never pushed.
#define SORVANE_CONDITION(CODE, EXPRESSION)                                                        \
    case branching(CODE): {                                                                        \
        const double left = stack[below--];                                                        \
        const double right = top;                                                                  \
        const double condition = (EXPRESSION);                                                     \
        top = stack[below--];                                                                      \
        if (condition == 0)                                                                        \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case branching(fused(CODE, aVariable)): {                                                      \
        const double left = top;                                                                   \
        const double right = *op->variable;                                                        \
        const double condition = (EXPRESSION);                                                     \
        top = stack[below--];                                                                      \
        if (condition == 0)                                                                        \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case branching(fused(CODE, aNumber)): {                                                        \
        const double left = top;                                                                   \
        const double right = op->value;                                                            \
        const double condition = (EXPRESSION);                                                     \
        top = stack[below--];                                                                      \
        if (condition == 0)                                                                        \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case branching(fused(CODE, twoVariables)): {                                                   \
        const double left = *op->variable;                                                         \
        const double right = *op->right;                                                           \
        if ((EXPRESSION) == 0)                                                                     \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case branching(fused(CODE, variableNumber)): {                                                 \
        const double left = *op->variable;                                                         \
        const double right = op->value;                                                            \
        if ((EXPRESSION) == 0)                                                                     \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case branching(fused(CODE, numberVariable)): {                                                 \
        const double left = op->left;                                                              \
        const double right = *op->right;                                                           \
        if ((EXPRESSION) == 0)                                                                     \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }                                                                                              \
    case branching(fused(CODE, twoNumbers)): {                                                     \
        const double left = op->left;                                                              \
        const double right = op->value;                                                            \
        if ((EXPRESSION) == 0)                                                                     \
            op += op->jump;                                                                        \
        break;                                                                                     \
    }

// Gives one operator its fourteen cases: seven that leave a value and seven that only decide a
// ternary's branch. An operator `isBinary` accepts must be listed with this in `evaluate`, or its
// folded codes would fall to the function case.
#define SORVANE_OPERATOR(CODE, EXPRESSION)                                                         \
    SORVANE_BINARY(CODE, EXPRESSION)                                                               \
    SORVANE_CONDITION(CODE, EXPRESSION)

// Reads the variables afresh through their addresses on each call. For a * b + c with 2, 3 and 4,
// the first op stores the unused 0 in stack[1] and makes the top 6, the second adds c to give 10,
// and the end returns it.
double FormulaProgram::evaluate() const {
    // The buffer belongs to the program and is overwritten by each call, although the method is
    // const, so one program must not run in two threads at once.
    double* const stack = stack_.data();
    // Before the first value the top is nothing: pushing it stores a number never read.
    double top = 0;
    // With d values on the stack `below` is d, because the first push also stores the unused top.
    // A function taking an array then writes stack[d + 1], so the buffer needs d + 2 elements.
    int below = 0;
    for (const Op* op = ops_.data();; ++op) {
        switch (op->code) {
            SORVANE_OPERATOR(mu::cmLE, left <= right)
            SORVANE_OPERATOR(mu::cmGE, left >= right)
            SORVANE_OPERATOR(mu::cmNEQ, left != right)
            SORVANE_OPERATOR(mu::cmEQ, left == right)
            SORVANE_OPERATOR(mu::cmLT, left < right)
            SORVANE_OPERATOR(mu::cmGT, left > right)
            SORVANE_OPERATOR(mu::cmADD, left + right)
            SORVANE_OPERATOR(mu::cmSUB, left - right)
            SORVANE_OPERATOR(mu::cmMUL, left * right)
            SORVANE_OPERATOR(mu::cmDIV, left / right)
            SORVANE_OPERATOR(mu::cmLAND, left && right)
            SORVANE_OPERATOR(mu::cmLOR, left || right)
        case mu::cmPOW: {
            // The base was pushed first, so it lies under the exponent, which is the top.
            const double base = stack[below--];
            top = std::pow(base, top);
            break;
        }
        // Runs when the test was not folded into an operator. The value under the condition comes
        // back to the top before the jump, so both branches start from the same stack. NaN is not
        // equal to 0 and takes the first branch.
        case mu::cmIF: {
            const double condition = top;
            top = stack[below--];
            if (condition == 0)
                op += op->jump;
            break;
        }
        // Reached when the first branch has left its value on top; the jump passes over the second
        // branch and keeps that value.
        case mu::cmELSE:
            op += op->jump;
            break;
        case mu::cmEND:
            return top;
        case returnsVariable:
            return *op->variable;
        case returnsNumber:
            return op->value;
        case mu::cmVAR:
            stack[++below] = top;
            top = *op->variable;
            break;
        case mu::cmVAL:
            stack[++below] = top;
            top = op->value;
            break;
        case mu::cmVARPOW2: {
            stack[++below] = top;
            const double v = *op->variable;
            top = v * v;
            break;
        }
        case mu::cmVARPOW3: {
            stack[++below] = top;
            const double v = *op->variable;
            top = v * v * v;
            break;
        }
        case mu::cmVARPOW4: {
            stack[++below] = top;
            const double v = *op->variable;
            // Multiplied from left to right: pairing it as (v * v) * (v * v) could round
            // differently and lose the match with muparser to the last bit.
            top = v * v * v * v;
            break;
        }
        case mu::cmVARMUL:
            stack[++below] = top;
            top = *op->variable * op->factor + op->value;
            break;
        // A code without a case above lands here and is run as a function call, so a new code
        // accepted by `from` needs its own case.
        default: // cmFUNC
            if (op->arguments < 0) {
                // The arguments side by side in memory, the last one from the top.
                const int count = -op->arguments;
                // For max(4, 9, 7) called first in a formula, 4 and 9 are in stack[2] and
                // stack[3], the top is 7 and `below` is 3. Storing the top in stack[4] completes
                // the row, `below` drops to 1, and the call gets the address of stack[2] with a
                // count of 3. The result replaces all the arguments as the new top.
                stack[below + 1] = top;
                below -= count - 1;
                top = op->function.call_multfun(&stack[below + 1], count);
            } else if (op->arguments == 1) {
                top = op->function.call_fun<1>(top);
            } else if (op->arguments == 2) {
                // Arguments are pushed in order, so the first lies under the second, which is the
                // top.
                const double first = stack[below--];
                top = op->function.call_fun<2>(first, top);
            } else {
                // Both are read before `below` drops by two; the result then stands in for all
                // three arguments.
                const double first = stack[below - 1];
                const double second = stack[below];
                below -= 2;
                top = op->function.call_fun<3>(first, second, top);
            }
            break;
        }
    }
}

#undef SORVANE_OPERATOR
#undef SORVANE_CONDITION
#undef SORVANE_BINARY

} // namespace sorvane
