#pragma once

#include "results/IndependentVariable.h"

#include <cstdint>

namespace sorvane::test {

// An independent variable of `count` values 0, 1, 2, … at `stride` rows apart, with function
// `code` (0 held, 1 or 2 an axis) and, when held, the value `constant`.
inline IndependentVariable gridVariable(const char* name, uint32_t count, uint32_t stride,
                                        uint32_t code, float constant = 0.0f) {
    IndependentVariable v;
    v.setName(QString::fromLatin1(name));
    v.setStart(0.0f);
    v.setStep(1.0f);
    v.setConstant(constant);
    v.setStridesPerCycle(count);
    v.setStride(stride);
    v.setFunction(code);
    return v;
}

} // namespace sorvane::test
