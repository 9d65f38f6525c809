/*
 * Holds the plot choices for one set of variables and turns them into a plot set-up on request.
 * Setters for a single variable check the index, change one choice and report whether they did.
 * None of them rebuilds the plot, so a change shows only after the next setupPlotView call, which
 * refills the one stored set-up.
 */
#include "results/PlotSelection.h"

#include "results/CurrentIndexSet.h"

#include <cmath>
#include <limits>

namespace sorvane {

void PlotSelection::setVariables(std::vector<IndependentVariable> independent,
                                 std::vector<PlotSurfaceChoice> dependent) {
    independent_ = std::move(independent);
    dependent_ = std::move(dependent);
}

std::vector<PlotSurfaceChoice>
PlotSelection::surfaceChoices(const std::vector<DependentVariable>& dependent) {
    std::vector<PlotSurfaceChoice> choices;
    choices.reserve(dependent.size());
    for (const DependentVariable& d : dependent)
        choices.push_back({d.name(), d.includep(), d.scale(), d.color()});
    return choices;
}

std::vector<ValueControlsChange> PlotSelection::chooseFunction(size_t index, uint32_t code) {
    // The code has to be stored first, since the rule that follows reads it from the variable.
    if (!setFunction(index, code))
        return {};
    return applyFunctionChoice(index);
}

bool PlotSelection::setFunction(size_t index, uint32_t code) {
    if (index >= independent_.size() || (code != HeldFunction && !isAxisFunction(code)))
        return false;
    independent_[index].setFunction(code);
    return true;
}

std::vector<ValueControlsChange> PlotSelection::applyFunctionChoice(size_t index) {
    return sorvane::applyFunctionChoice(independent_, index);
}

bool PlotSelection::holdAt(size_t index, uint32_t valueIndex) {
    if (index >= independent_.size())
        return false;
    IndependentVariable& variable = independent_[index];
    variable.setConstant(heldValueFor(variable, valueIndex));
    return true;
}

bool PlotSelection::setIncluded(size_t index, bool included) {
    if (index >= dependent_.size())
        return false;
    dependent_[index].included = included;
    return true;
}

bool PlotSelection::setScale(size_t index, float scale) {
    if (index >= dependent_.size())
        return false;
    dependent_[index].scale = scale;
    return true;
}

const PlotSetup& PlotSelection::setupPlotView(const SimulationData* data,
                                              PlotResolution resolution) {
    // The caller gets a reference to the member, so the next call overwrites what an earlier one
    // returned.
    computePlotSetup(input(data), setup_, resolution);
    return setup_;
}

float heldValueFor(const IndependentVariable& variable, uint32_t valueIndex) {
    const uint32_t count = variable.stridesPerCycle();
    // An index past the end holds the last value: with 5 values, 9 becomes 4.
    if (count > 0 && valueIndex >= count)
        valueIndex = count - 1;
    float value = variable.value(valueIndex);
    if (!std::isfinite(value))
        return value;
    // A few steps of one unit in the last place are always enough when the values are apart.
    for (int nudge = 0; nudge < 64; ++nudge) {
        // For valueIndex 3, a heldIndex of 2 means that rounding fell short, so value moves up to
        // the next float and is tried again; 3 or more ends the search.
        if (heldIndex(variable.start(), variable.step(), value, count) >= valueIndex)
            break;
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
    }
    return value;
}

} // namespace sorvane
