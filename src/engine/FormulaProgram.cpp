#include "engine/FormulaProgram.h"

#include <cmath>

namespace {

bool isBinary(int code) {
    return code <= mu::cmLOR && code != mu::cmPOW;
}

} // namespace

namespace sorvane {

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
            op.jump = token.Oprt.offset;
            break;
        case mu::cmVAR:
        case mu::cmVARPOW2:
        case mu::cmVARPOW3:
        case mu::cmVARPOW4:
            op.variable = token.Val.ptr;
            break;
        case mu::cmVARMUL:
            op.variable = token.Val.ptr;
            op.factor = token.Val.data;
            op.value = token.Val.data2;
            break;
        case mu::cmVAL:
            op.value = token.Val.data2;
            break;
        case mu::cmFUNC:
            if (token.Fun.argc < 1 || token.Fun.argc > 3)
                return std::nullopt;
            op.arguments = token.Fun.argc;
            op.function = token.Fun.cb;
            break;
        default:
            return std::nullopt;
        }
        program.ops_.push_back(op);
    }
    if (program.ops_.empty() || program.ops_.back().code != mu::cmEND)
        return std::nullopt;
    program.fuseOperands();
    // Index 0 stays unused, as in muparser: the first value goes to 1.
    program.stack_.assign(code.GetMaxStackSize() + 2, 0.0);
    return program;
}

// Folds each variable or number followed by a binary operator into that operator, and moves the
// ternary's jumps to where their targets went (a target is never folded: it is an "else" or an
// "endif").
void FormulaProgram::fuseOperands() {
    std::vector<Op> fusedOps;
    std::vector<int> newIndex(ops_.size(), 0);
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        newIndex[i] = int(fusedOps.size());
        const Op& op = ops_[i];
        const bool operand = op.code == mu::cmVAR || op.code == mu::cmVAL;
        if (operand && i + 1 < ops_.size() && isBinary(ops_[i + 1].code)) {
            Op joined = op;
            joined.code = fused(ops_[i + 1].code, op.code == mu::cmVAR ? aVariable : aNumber);
            fusedOps.push_back(joined);
            ++i;
            newIndex[i] = newIndex[i - 1];
            continue;
        }
        fusedOps.push_back(op);
    }
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        if (ops_[i].code == mu::cmIF || ops_[i].code == mu::cmELSE)
            fusedOps[std::size_t(newIndex[i])].jump =
                newIndex[i + std::size_t(ops_[i].jump)] - newIndex[i];
    }
    ops_ = std::move(fusedOps);
}

// Each binary operator three times: on the stack's top two, and with its right operand a
// variable or a number.
#define SORVANE_BINARY(CODE, EXPRESSION)                                                           \
    case CODE: {                                                                                   \
        --top;                                                                                     \
        const double left = stack[top];                                                            \
        const double right = stack[top + 1];                                                       \
        stack[top] = (EXPRESSION);                                                                 \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, aVariable): {                                                                 \
        const double left = stack[top];                                                            \
        const double right = *op->variable;                                                        \
        stack[top] = (EXPRESSION);                                                                 \
        break;                                                                                     \
    }                                                                                              \
    case fused(CODE, aNumber): {                                                                   \
        const double left = stack[top];                                                            \
        const double right = op->value;                                                            \
        stack[top] = (EXPRESSION);                                                                 \
        break;                                                                                     \
    }

double FormulaProgram::evaluate() const {
    double* const stack = stack_.data();
    int top = 0;
    for (const Op* op = ops_.data();; ++op) {
        switch (op->code) {
            SORVANE_BINARY(mu::cmLE, left <= right)
            SORVANE_BINARY(mu::cmGE, left >= right)
            SORVANE_BINARY(mu::cmNEQ, left != right)
            SORVANE_BINARY(mu::cmEQ, left == right)
            SORVANE_BINARY(mu::cmLT, left < right)
            SORVANE_BINARY(mu::cmGT, left > right)
            SORVANE_BINARY(mu::cmADD, left + right)
            SORVANE_BINARY(mu::cmSUB, left - right)
            SORVANE_BINARY(mu::cmMUL, left * right)
            SORVANE_BINARY(mu::cmDIV, left / right)
            SORVANE_BINARY(mu::cmLAND, left && right)
            SORVANE_BINARY(mu::cmLOR, left || right)
        case mu::cmPOW:
            --top;
            stack[top] = std::pow(stack[top], stack[top + 1]);
            break;
        case mu::cmIF:
            if (stack[top--] == 0)
                op += op->jump;
            break;
        case mu::cmELSE:
            op += op->jump;
            break;
        case mu::cmENDIF:
            break;
        case mu::cmEND:
            return stack[1];
        case mu::cmVAR:
            stack[++top] = *op->variable;
            break;
        case mu::cmVAL:
            stack[++top] = op->value;
            break;
        case mu::cmVARPOW2: {
            const double v = *op->variable;
            stack[++top] = v * v;
            break;
        }
        case mu::cmVARPOW3: {
            const double v = *op->variable;
            stack[++top] = v * v * v;
            break;
        }
        case mu::cmVARPOW4: {
            const double v = *op->variable;
            stack[++top] = v * v * v * v;
            break;
        }
        case mu::cmVARMUL:
            stack[++top] = *op->variable * op->factor + op->value;
            break;
        default: // cmFUNC
            if (op->arguments == 1) {
                stack[top] = op->function.call_fun<1>(stack[top]);
            } else if (op->arguments == 2) {
                top -= 1;
                stack[top] = op->function.call_fun<2>(stack[top], stack[top + 1]);
            } else {
                top -= 2;
                stack[top] = op->function.call_fun<3>(stack[top], stack[top + 1], stack[top + 2]);
            }
            break;
        }
    }
}

#undef SORVANE_BINARY

} // namespace sorvane
