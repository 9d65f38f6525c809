#include "engine/ModelInstance.h"

#include "engine/EngineError.h"
#include "engine/EvaluatorFactory.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

ModelInstance::ModelInstance(const ModelDefinition& model, EvaluatorContext& context)
    : model_(model) {
    std::size_t widest = 0;
    for (const ComponentDefinition& component : model.components) {
        Slot slot{EvaluatorFactory::make(component, context), stateSize_};
        stateSize_ += slot.evaluator->stateSize();
        evaluators_.push_back(std::move(slot));
        widest = std::max({widest, component.inputs.size(), component.outputs.size()});
    }
    inputs_.resize(widest);
    outputs_.resize(widest);
}

namespace {

EvaluatorContext& workingFolderContext() {
    static EvaluatorContext context;
    return context;
}

} // namespace

ModelInstance::ModelInstance(const ModelDefinition& model)
    : ModelInstance(model, workingFolderContext()) {}

std::size_t ModelInstance::bytesPerCell() const {
    std::size_t bytes = (model_.slotCount + stateSize_) * sizeof(double);
    for (const Slot& slot : evaluators_)
        bytes += slot.evaluator->extraBytesPerCell();
    return bytes;
}

RunState ModelInstance::freshState(uint32_t run, uint32_t firstCell, uint32_t cells) {
    RunState state;
    state.run = run;
    state.firstCell = firstCell;
    state.cells = cells;
    state.slotCount = model_.slotCount;
    state.stateSize = stateSize_;
    state.values.reserve(std::size_t(cells) * model_.slotCount);
    for (uint32_t c = 0; c < cells; ++c)
        state.values.insert(state.values.end(), model_.startValues.begin(),
                            model_.startValues.end());
    state.state.assign(std::size_t(cells) * stateSize_, 0.0);
    for (uint32_t c = 0; c < cells; ++c) {
        const CellPlace place{run, firstCell + c, c};
        for (Slot& slot : evaluators_) {
            slot.evaluator->start(
                std::span<double>(state.state)
                    .subspan(c * stateSize_ + slot.stateOffset, slot.evaluator->stateSize()),
                place);
        }
    }
    return state;
}

void ModelInstance::stepCell(RunState& state, uint32_t local, const StepTime& time) {
    const std::span<double> values = state.cellValues(local);
    const CellPlace place{state.run, state.firstCell + local, local};
    for (std::size_t k = 0; k < evaluators_.size(); ++k) {
        const ComponentDefinition& component = model_.components[k];
        Slot& slot = evaluators_[k];
        const std::size_t nIn = component.inputs.size();
        const std::size_t nOut = component.outputs.size();
        for (std::size_t i = 0; i < nIn; ++i)
            inputs_[i] = values[component.inputs[i].slot];
        slot.evaluator->evaluate(
            std::span<const double>(inputs_.data(), nIn), std::span<double>(outputs_.data(), nOut),
            std::span<double>(state.state)
                .subspan(local * stateSize_ + slot.stateOffset, slot.evaluator->stateSize()),
            time, place);
        for (std::size_t o = 0; o < nOut; ++o) {
            if (!std::isfinite(outputs_[o]))
                throw EngineError(QStringLiteral("%1 is not a finite number on day %2 (%3)")
                                      .arg(component.outputs[o].path)
                                      .arg(time.day)
                                      .arg(outputs_[o]));
            values[component.outputs[o].slot] = outputs_[o];
        }
    }
}

void ModelInstance::step(RunState& state, const StepTime& time) {
    for (uint32_t c = 0; c < state.cells; ++c) {
        try {
            stepCell(state, c, time);
        } catch (const EngineError&) {
            failedCell_ = c;
            throw;
        }
    }
}

} // namespace sorvane
