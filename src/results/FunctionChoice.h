#pragma once

#include "results/IndependentVariable.h"

#include <cstddef>
#include <vector>

namespace sorvane {

// A change to the value controls (the two controls of the held value) of one variable's item.
struct ValueControlsChange {
    size_t item = 0; // position of the variable in the list
    bool enabled = false;
    bool operator==(const ValueControlsChange&) const = default;
};

// Whether a variable's value controls are usable: exactly while it is held.
bool valueControlsEnabled(const IndependentVariable& variable);

// The function chooser's rule, applied after variable `changed` has taken its new code. An axis
// code (1 or 2) disables the variable's value controls and returns every other variable with
// the same code to held (0), enabling its controls, so no two variables share an axis slot. Code 0
// enables the variable's controls and changes no other variable. Returns the control changes in
// the order they are to be made.
std::vector<ValueControlsChange> applyFunctionChoice(std::vector<IndependentVariable>& variables,
                                                     size_t changed);

} // namespace sorvane
