#include "engine/ModelInstance.h"

#include "engine/EngineError.h"
#include "engine/EvaluatorFactory.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sorvane {

ModelInstance::ModelInstance(const ModelDefinition& model, EvaluatorContext& context)
    : model_(model) {
    std::size_t widest = 0;
    for (const ComponentDefinition& component : model.components) {
        Slot slot;
        slot.evaluator = EvaluatorFactory::make(component, context);
        slot.stateOffset = stateSize_;
        slot.stateSize = slot.evaluator->stateSize();
        slot.firstInput = uint32_t(inputSlots_.size());
        slot.inputCount = uint32_t(component.inputs.size());
        slot.firstOutput = uint32_t(outputSlots_.size());
        slot.outputCount = uint32_t(component.outputs.size());
        for (const PortDefinition& input : component.inputs)
            inputSlots_.push_back(input.slot);
        for (const PortDefinition& output : component.outputs)
            outputSlots_.push_back(output.slot);
        stateSize_ += slot.stateSize;
        if (slot.evaluator->outputsFollowInputs()) {
            slot.remembers = true;
            slot.memoryOffset = stateSize_;
            stateSize_ += 1 + slot.inputCount;
        }
        evaluators_.push_back(std::move(slot));
        widest = std::max({widest, component.inputs.size(), component.outputs.size()});
    }
    inputs_.resize(widest);
    outputs_.resize(widest);
}

namespace {

// Reads a component's inputs into `kept` unless they are already there, to the bit; true when
// they were.
bool keepInputs(double* kept, const double* values, const uint32_t* inputSlots, uint32_t count) {
    bool same = true;
    for (uint32_t i = 0; i < count; ++i) {
        const double value = values[inputSlots[i]];
        same = same && std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(kept[i]);
        kept[i] = value;
    }
    return same;
}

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

CellBlockState ModelInstance::freshState(uint32_t run, uint32_t firstCell, uint32_t cells) {
    CellBlockState state;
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
            slot.evaluator->start(std::span<double>(state.state)
                                      .subspan(c * stateSize_ + slot.stateOffset, slot.stateSize),
                                  place);
        }
    }
    return state;
}

void ModelInstance::notFinite(std::size_t component, std::size_t output, double value,
                              const StepTime& time) const {
    throw EngineError(QStringLiteral("%1 is not a finite number on day %2 (%3)")
                          .arg(model_.components[component].outputs[output].path)
                          .arg(time.day)
                          .arg(value));
}

void ModelInstance::stepCell(CellBlockState& state, uint32_t local, const StepTime& time) {
    double* const values = state.values.data() + std::size_t(local) * state.slotCount;
    double* const cellState = state.state.data() + std::size_t(local) * stateSize_;
    const CellPlace place{state.run, state.firstCell + local, local};
    // Read once into locals: the compiler must assume an evaluator's call may change members.
    double* const inputs = inputs_.data();
    double* const outputs = outputs_.data();
    const Slot* const components = evaluators_.data();
    const std::size_t componentCount = evaluators_.size();
    const uint32_t* const allInputSlots = inputSlots_.data();
    const uint32_t* const allOutputSlots = outputSlots_.data();
    for (std::size_t k = 0; k < componentCount; ++k) {
        const Slot& slot = components[k];
        const uint32_t* const inputSlots = allInputSlots + slot.firstInput;
        const double* componentInputs = inputs;
        if (slot.remembers) {
            double* const memory = cellState + slot.memoryOffset;
            const bool same = keepInputs(memory + 1, values, inputSlots, slot.inputCount);
            if (same && memory[0] != 0)
                continue;
            memory[0] = 1;
            componentInputs = memory + 1;
        } else {
            for (uint32_t i = 0; i < slot.inputCount; ++i)
                inputs[i] = values[inputSlots[i]];
        }
        slot.evaluator->evaluate(std::span<const double>(componentInputs, slot.inputCount),
                                 std::span<double>(outputs, slot.outputCount),
                                 std::span<double>(cellState + slot.stateOffset, slot.stateSize),
                                 time, place);
        const uint32_t* const outputSlots = allOutputSlots + slot.firstOutput;
        const uint32_t outputCount = slot.outputCount;
        for (uint32_t o = 0; o < outputCount; ++o) {
            const double output = outputs[o];
            if (!std::isfinite(output)) [[unlikely]]
                notFinite(k, o, output, time);
            values[outputSlots[o]] = output;
        }
    }
}

void ModelInstance::step(CellBlockState& state, const StepTime& time) {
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
