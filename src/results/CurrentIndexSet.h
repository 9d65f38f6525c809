#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

class IndependentVariable;

// Data row numbers without repeats; ascending, except in a slice turned into plot order.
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

// Which axis variables lie along the plot's horizontal and depth axes, as positions in the list
// (-1 for none). The axis variable earlier in the list is the horizontal one, whichever of the
// codes 1 and 2 it carries; a single axis variable is the horizontal one. `swapAxes` (the user's
// "Swap axes") puts the later one across instead; it changes nothing with fewer than two axis
// variables. More than two axis variables: `tooMany`.
struct SliceAxes {
    std::ptrdiff_t horizontal = -1;
    std::ptrdiff_t depth = -1;
    bool tooMany = false;

    // The horizontal axis variable comes after the depth one in the list, so it varies faster
    // along the rows than the depth one does.
    bool transposed() const { return depth >= 0 && horizontal > depth; }
};
SliceAxes sliceAxes(std::span<const IndependentVariable> variables, bool swapAxes = false);

// The slice's rows in plot order: position i * count(depth) + k is the row of the horizontal axis
// variable's i-th value and the depth axis variable's k-th. The same set as makeCurrentIndexSet,
// which it is unless the axes are swapped; otherwise the last position still holds the largest row
// (both axes at their last value).
IndexSet makeSliceIndexSet(std::span<const IndependentVariable> variables, bool swapAxes = false);

SliceVariable sliceVariable(const IndependentVariable& variable);

} // namespace sorvane
