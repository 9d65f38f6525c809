#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

class IndependentVariable;

// Ascending data row numbers without repeats.
using IndexSet = std::vector<uint32_t>;

// Function codes of an independent variable: held at one value, or one of the two axis slots.
enum FunctionCode : uint32_t { HeldFunction = 0, FirstAxisFunction = 1, SecondAxisFunction = 2 };

inline bool isAxisFunction(uint32_t code) {
    return code == FirstAxisFunction || code == SecondAxisFunction;
}

// What the slice needs of one independent variable.
struct SliceVariable {
    float start = 0;
    float step = 0;
    float constant = 0;
    uint32_t stride = 0;
    uint32_t stridesPerCycle = 0;
    uint32_t function = HeldFunction;
};

// The value index at which a held variable sits: (constant - start) / step in single precision,
// truncated toward zero, then clamped into 0 ... stridesPerCycle - 1 so that a held value outside
// the variable's range never selects a row of another cycle.
uint32_t heldIndex(float start, float step, float constant, uint32_t stridesPerCycle);

// The rows of the slice chosen by the variables' function codes, the variables in list order
// (steppers first, the day last). Axis variables run over all their values, held ones are fixed
// at their held index. In ascending order, position i * count(Z) + k is the row of the earlier
// axis variable's i-th value and the later one's k-th value.
IndexSet makeCurrentIndexSet(std::span<const SliceVariable> variables);
IndexSet makeCurrentIndexSet(std::span<const IndependentVariable> variables);

SliceVariable sliceVariable(const IndependentVariable& variable);

} // namespace sorvane
