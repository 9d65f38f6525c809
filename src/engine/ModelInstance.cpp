#include "engine/ModelInstance.h"

#include "engine/EngineError.h"
#include "engine/EvaluatorFactory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace sorvane {

ModelInstance::ModelInstance(const ModelDefinition& model, EvaluatorContext& context)
    : model_(model) {
    std::size_t widest = 0;
    // Which component computes each slot.
    std::vector<int> computedBy(model.slotCount, -1);
    for (std::size_t k = 0; k < model.components.size(); ++k) {
        const ComponentDefinition& component = model.components[k];
        Slot slot;
        owned_.push_back(EvaluatorFactory::make(component, context));
        slot.evaluator = owned_.back().get();
        slot.stateOffset = stateSize_;
        slot.stateSize = slot.evaluator->stateSize();
        slot.firstInput = uint32_t(inputSlots_.size());
        slot.inputCount = uint32_t(component.inputs.size());
        slot.firstOutput = uint32_t(outputSlots_.size());
        slot.outputCount = uint32_t(component.outputs.size());
        for (const PortDefinition& input : component.inputs)
            inputSlots_.push_back(input.slot);
        for (const PortDefinition& output : component.outputs) {
            outputSlots_.push_back(output.slot);
            computedBy[output.slot] = int(k);
        }
        stateSize_ += slot.stateSize;
        slot.inPlace = slot.evaluator->evaluatesInPlace();
        slot.holdsForAWhile = slot.evaluator->outputsHoldForAWhile();
        if (slot.evaluator->outputsFollowInputs() || slot.holdsForAWhile) {
            slot.spared = true;
            slot.memoryOffset = stateSize_;
            stateSize_ += slot.holdsForAWhile ? 2 : 1;
        }
        evaluators_.push_back(std::move(slot));
        widest = std::max({widest, component.inputs.size(), component.outputs.size()});
    }
    // Each component's spared readers, once each: components stand in evaluation order, so a
    // reader always comes after the component it reads.
    std::vector<std::vector<uint32_t>> readers(evaluators_.size());
    for (std::size_t r = 0; r < evaluators_.size(); ++r) {
        const Slot& reader = evaluators_[r];
        if (!reader.spared)
            continue;
        for (uint32_t i = 0; i < reader.inputCount; ++i) {
            const int from = computedBy[inputSlots_[reader.firstInput + i]];
            if (from < 0)
                continue;
            std::vector<uint32_t>& list = readers[std::size_t(from)];
            const auto flag = uint32_t(reader.memoryOffset);
            if (std::find(list.begin(), list.end(), flag) == list.end())
                list.push_back(flag);
        }
    }
    for (std::size_t k = 0; k < evaluators_.size(); ++k) {
        evaluators_[k].firstReader = uint32_t(readerFlags_.size());
        evaluators_[k].readerCount = uint32_t(readers[k].size());
        readerFlags_.insert(readerFlags_.end(), readers[k].begin(), readers[k].end());
    }
    // Settled after the first step: spared, held for no while, and reading only what settles.
    std::vector<bool> settles(evaluators_.size(), false);
    for (std::size_t k = 0; k < evaluators_.size(); ++k) {
        Slot& slot = evaluators_[k];
        slot.inputSlots = inputSlots_.data() + slot.firstInput;
        slot.outputSlots = outputSlots_.data() + slot.firstOutput;
        slot.readerFlags = readerFlags_.data() + slot.firstReader;
        slot.index = uint32_t(k);
        settles[k] = slot.spared && !slot.holdsForAWhile;
        for (uint32_t i = 0; settles[k] && i < slot.inputCount; ++i) {
            const int from = computedBy[slot.inputSlots[i]];
            settles[k] = from < 0 || settles[std::size_t(from)];
        }
        if (!settles[k])
            unsettled_.push_back(slot);
    }
    inputs_.resize(widest);
    outputs_.resize(widest);
}

namespace {

// A spared component's memory: due to be evaluated (at the start of a run, and when an input
// changed), and when its outputs hold for a while, the last day they hold through.
constexpr double due = 1;
constexpr double notDue = 0;
constexpr double noDay = -std::numeric_limits<double>::infinity();

bool sameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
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
            if (slot.spared) {
                double* const memory = &state.state[c * stateSize_ + slot.memoryOffset];
                memory[0] = due;
                if (slot.holdsForAWhile)
                    memory[1] = noDay;
            }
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

ModelInstance::CellView ModelInstance::viewOf(CellBlockState& state, uint32_t local) const {
    return {state.values.data() + std::size_t(local) * state.slotCount,
            state.state.data() + std::size_t(local) * stateSize_,
            CellPlace{state.run, state.firstCell + local, local}};
}

void ModelInstance::stepCell(const CellView& cell, const StepTime& time,
                             const std::vector<Slot>& components) {
    double* const values = cell.values;
    double* const cellState = cell.cellState;
    const CellPlace& place = cell.place;
    // Read once into locals: the compiler must assume an evaluator's call may change members.
    double* const inputs = inputs_.data();
    double* const outputs = outputs_.data();
    const Slot* const end = components.data() + components.size();
    const double day = time.day;
    for (const Slot* at = components.data(); at != end; ++at) {
        const Slot& slot = *at;
        double* memory = nullptr;
        if (slot.spared) {
            memory = cellState + slot.memoryOffset;
            if (sameBits(memory[0], notDue) && (!slot.holdsForAWhile || day <= memory[1]))
                continue;
        }
        const uint32_t* const inputSlots = slot.inputSlots;
        const uint32_t* const outputSlots = slot.outputSlots;
        const uint32_t outputCount = slot.outputCount;
        const std::span<double> own(cellState + slot.stateOffset, slot.stateSize);
        bool changed = false;
        if (slot.inPlace) {
            // What the outputs held, to tell the spared readers whether they changed.
            if (slot.readerCount != 0) {
                for (uint32_t o = 0; o < outputCount; ++o)
                    outputs[o] = values[outputSlots[o]];
            }
            slot.evaluator->evaluateInPlace(CellPorts{values, inputSlots, outputSlots}, own, time,
                                            place);
            for (uint32_t o = 0; o < outputCount; ++o) {
                const double output = values[outputSlots[o]];
                if (!std::isfinite(output)) [[unlikely]]
                    notFinite(slot.index, o, output, time);
                if (slot.readerCount != 0)
                    changed = changed || !sameBits(output, outputs[o]);
            }
        } else {
            for (uint32_t i = 0; i < slot.inputCount; ++i)
                inputs[i] = values[inputSlots[i]];
            slot.evaluator->evaluate(std::span<const double>(inputs, slot.inputCount),
                                     std::span<double>(outputs, outputCount), own, time, place);
            for (uint32_t o = 0; o < outputCount; ++o) {
                const double output = outputs[o];
                if (!std::isfinite(output)) [[unlikely]]
                    notFinite(slot.index, o, output, time);
                double& kept = values[outputSlots[o]];
                changed = changed || !sameBits(output, kept);
                kept = output;
            }
        }
        if (memory) {
            memory[0] = notDue;
            if (slot.holdsForAWhile)
                memory[1] = slot.evaluator->heldThrough();
        }
        if (changed) {
            const uint32_t* const flags = slot.readerFlags;
            for (uint32_t r = 0; r < slot.readerCount; ++r)
                cellState[flags[r]] = due;
        }
    }
}

void ModelInstance::stepCells(CellBlockState& state, const StepTime& time) {
    const std::vector<Slot>& components = state.nextStep == 0 ? evaluators_ : unsettled_;
    for (uint32_t c = 0; c < state.cells; ++c) {
        try {
            stepCell(viewOf(state, c), time, components);
        } catch (const EngineError&) {
            failedCell_ = c;
            throw;
        }
    }
}

void ModelInstance::step(CellBlockState& state, const StepTime& time) {
    stepCells(state, time);
}

template <class StepAll>
StepStretch::End ModelInstance::stepsOfStretch(CellBlockState& state, const StepStretch& stretch,
                                               StepAll stepAll) {
    // The steps' loop is here rather than around a call for each step: a small model's step
    // costs little more than such a call.
    const double stepsPerDay = stretch.stepsPerDay;
    double t = double(state.nextStep) / stepsPerDay;
    for (; state.nextStep <= stretch.last; ++state.nextStep) {
        if (stretch.stop->load())
            return StepStretch::End::Stopped;
        if (stretch.abandon->load(std::memory_order_relaxed))
            return StepStretch::End::Abandoned;
        // The next step's time is divided out before this step is taken, so that the division
        // goes on while the step does.
        const double nextT = double(state.nextStep + 1) / stepsPerDay;
        stepAll(StepTime{stretch.firstDay + t, t, stretch.dt});
        t = nextT;
        // A relaxed store by the one thread that steps this state: a plain move, no contention.
        if (stretch.stepsDone)
            stretch.stepsDone->store(state.nextStep + 1, std::memory_order_relaxed);
    }
    return StepStretch::End::Done;
}

StepStretch::End ModelInstance::stepThrough(CellBlockState& state, const StepStretch& stretch) {
    if (state.cells != 1)
        return stepsOfStretch(state, stretch,
                              [&](const StepTime& time) { stepCells(state, time); });
    // A model of one cell, the usual sweep's: where its numbers lie is worked out once for the
    // stretch rather than at every step.
    const CellView cell = viewOf(state, 0);
    return stepsOfStretch(state, stretch, [&](const StepTime& time) {
        try {
            stepCell(cell, time, state.nextStep == 0 ? evaluators_ : unsettled_);
        } catch (const EngineError&) {
            failedCell_ = 0;
            throw;
        }
    });
}

} // namespace sorvane
