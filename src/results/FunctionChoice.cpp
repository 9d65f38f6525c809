/*
 * Gives each axis code to at most one variable: the variable just changed keeps its code, any
 * other holding it goes back to held, and the caller gets the control changes to make.
 */
#include "results/FunctionChoice.h"

#include "results/CurrentIndexSet.h"

namespace sorvane {

bool valueControlsEnabled(const IndependentVariable& variable) {
    return !isAxisFunction(variable.function());
}

std::vector<ValueControlsChange> applyFunctionChoice(std::vector<IndependentVariable>& variables,
                                                     size_t changed) {
    std::vector<ValueControlsChange> changes;
    if (changed >= variables.size()) {
        return changes;
    }
    const uint32_t code = variables[changed].function();
    if (!isAxisFunction(code)) {
        changes.push_back({changed, true});
        return changes;
    }
    changes.push_back({changed, false});
    for (size_t other = 0; other < variables.size(); ++other) {
        // Codes 1, 2, 1 with `changed` 2 give {2, false}, then {0, true}.
        if (other != changed && variables[other].function() == code) {
            variables[other].setFunction(HeldFunction);
            changes.push_back({other, true});
        }
    }
    return changes;
}

} // namespace sorvane
