#pragma once

#include "results/DependentVariable.h"
#include "results/FunctionChoice.h"
#include "results/IndependentVariable.h"
#include "results/PlotSetup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvane {

struct SimulationData;

// The user's plot choices over the latest results: each independent variable's function code and
// held value, each dependent variable's inclusion and scale, and the set-up they last led to. The
// set-up is kept from one change to the next so that a rebuild of the same size reuses its vertex
// storage.
class PlotSelection {
public:
    // A finished run's variables, with every choice as they bring it.
    void setVariables(std::vector<IndependentVariable> independent,
                      std::vector<PlotSurfaceChoice> dependent);
    static std::vector<PlotSurfaceChoice>
    surfaceChoices(const std::vector<DependentVariable>& dependent);

    const std::vector<IndependentVariable>& independentVariables() const { return independent_; }
    const std::vector<PlotSurfaceChoice>& dependentVariables() const { return dependent_; }

    // The function chooser of variable `index` chose `code` (0 held, 1 or 2 axis): stores it and
    // applies the chooser's rule. Returns the value-control changes to make, in order; nothing
    // for an unknown variable or code.
    std::vector<ValueControlsChange> chooseFunction(size_t index, uint32_t code);
    // Stores the code alone; false for an unknown variable or code.
    bool setFunction(size_t index, uint32_t code);
    // The chooser's rule for variable `index` with the code it holds: another variable with the
    // same axis code goes back to held.
    std::vector<ValueControlsChange> applyFunctionChoice(size_t index);
    // Holds variable `index` at its value number `valueIndex`; false for an unknown variable.
    bool holdAt(size_t index, uint32_t valueIndex);
    bool setIncluded(size_t index, bool included);
    bool setScale(size_t index, float scale);
    // Whether the later of two axis variables runs across instead of the earlier (off at first,
    // kept across runs like the other choices of the view).
    void setSwapAxes(bool swap) { swapAxes_ = swap; }
    bool swapAxes() const { return swapAxes_; }
    // The choices as the plot set-up and the slice export read them.
    PlotSetupInput input(const SimulationData* data) const {
        return {independent_, dependent_, data, swapAxes_};
    }

    // Works out the plot for the current choices over `data` (none before the first reading),
    // thinned to what `resolution` can show (every point by default).
    const PlotSetup& setupPlotView(const SimulationData* data, PlotResolution resolution = {});
    const PlotSetup& setup() const { return setup_; }

private:
    std::vector<IndependentVariable> independent_;
    std::vector<PlotSurfaceChoice> dependent_;
    PlotSetup setup_;
    bool swapAxes_ = false;
};

// A held value that selects exactly value number `valueIndex` of `variable`: start + index × step,
// raised by the least amount needed where rounding would let the truncating slice step back to
// the value before.
float heldValueFor(const IndependentVariable& variable, uint32_t valueIndex);

} // namespace sorvane
