#include "results/CurrentIndexSet.h"

#include "results/IndependentVariable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvane {

uint32_t heldIndex(float start, float step, float constant, uint32_t stridesPerCycle) {
    const float difference = constant - start;
    const float quotient = std::trunc(difference / step);
    if (!(quotient > 0.0f) || stridesPerCycle == 0) {
        return 0; // negative, zero, or not a number (a step of 0)
    }
    const float last = static_cast<float>(stridesPerCycle - 1);
    if (quotient >= last) {
        return stridesPerCycle - 1;
    }
    return static_cast<uint32_t>(quotient);
}

namespace {

uint32_t heldIndexOf(const SliceVariable& v) {
    return heldIndex(v.start, v.step, v.constant, v.stridesPerCycle);
}

// S becomes the union of S, S + stride, ..., S + (count - 1) * stride.
void replicate(IndexSet& rows, uint32_t stride, uint32_t count) {
    if (count < 2) {
        return;
    }
    const size_t base = rows.size();
    rows.reserve(base * count);
    for (uint32_t k = 1; k < count; ++k) {
        const uint32_t shift = stride * k; // rows are 32-bit, as the numbering is
        for (size_t j = 0; j < base; ++j) {
            rows.push_back(rows[j] + shift);
        }
    }
}

void shift(IndexSet& rows, uint32_t stride, uint32_t q) {
    const auto d = static_cast<uint32_t>(static_cast<uint64_t>(stride) * q);
    for (uint32_t& row : rows) {
        row += d;
    }
}

} // namespace

IndexSet makeCurrentIndexSet(std::span<const SliceVariable> variables) {
    IndexSet rows;
    bool first = true;
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) {
        const SliceVariable& v = *it;
        if (first) {
            // The last variable is the day, whose stride is 1 by construction.
            if (isAxisFunction(v.function)) {
                rows.resize(v.stridesPerCycle);
                for (uint32_t i = 0; i < v.stridesPerCycle; ++i) {
                    rows[i] = i;
                }
            } else {
                rows.push_back(heldIndexOf(v));
            }
            first = false;
        } else if (isAxisFunction(v.function)) {
            replicate(rows, v.stride, v.stridesPerCycle);
        } else {
            shift(rows, v.stride, heldIndexOf(v));
        }
    }
    // With consistent strides the copies already come out ascending; strides that overlap (or
    // wrap at 32 bits) must still give a set.
    if (!std::is_sorted(rows.begin(), rows.end())) {
        std::sort(rows.begin(), rows.end());
    }
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

SliceVariable sliceVariable(const IndependentVariable& variable) {
    return {variable.start(),           variable.step(),    variable.constant(), variable.stride(),
            variable.stridesPerCycle(), variable.function()};
}

IndexSet makeCurrentIndexSet(std::span<const IndependentVariable> variables) {
    std::vector<SliceVariable> slice;
    slice.reserve(variables.size());
    for (const IndependentVariable& variable : variables) {
        slice.push_back(sliceVariable(variable));
    }
    return makeCurrentIndexSet(slice);
}

SliceAxes sliceAxes(std::span<const IndependentVariable> variables, bool swapAxes) {
    SliceAxes axes;
    std::ptrdiff_t found[2] = {-1, -1};
    for (size_t p = 0; p < variables.size(); ++p) {
        if (!isAxisFunction(variables[p].function()))
            continue;
        if (found[1] >= 0) {
            axes.tooMany = true;
            break;
        }
        found[found[0] < 0 ? 0 : 1] = static_cast<std::ptrdiff_t>(p);
    }
    axes.horizontal = found[0];
    axes.depth = found[1];
    if (swapAxes && axes.depth >= 0)
        std::swap(axes.horizontal, axes.depth);
    return axes;
}

IndexSet makeSliceIndexSet(std::span<const IndependentVariable> variables, bool swapAxes) {
    IndexSet rows = makeCurrentIndexSet(variables);
    const SliceAxes axes = sliceAxes(variables, swapAxes);
    if (axes.tooMany || !axes.transposed())
        return rows;
    // Ascending, the rows run over the depth variable (earlier in the list) first and the
    // horizontal one within it; plot order wants the reverse.
    const size_t across = variables[size_t(axes.horizontal)].stridesPerCycle();
    const size_t deep = variables[size_t(axes.depth)].stridesPerCycle();
    if (rows.size() != across * deep)
        return rows; // not a grid (overlapping strides): nothing to turn
    IndexSet turned(rows.size());
    for (size_t i = 0; i < across; ++i) {
        for (size_t k = 0; k < deep; ++k)
            turned[i * deep + k] = rows[k * across + i];
    }
    return turned;
}

} // namespace sorvane
