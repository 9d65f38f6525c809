/*
 * Steps one cell's distributed delay: it turns the delay input into a turnover rate, writes the
 * outputs from the stages as they stand, then advances the stages through the time step. The
 * constructor resolves port names to indexes once, so that a step only indexes. `evaluate` and
 * `evaluateInPlace` differ just in how they reach the ports and share `stepStages`, which keeps
 * their numbers the same. The stages live in the caller's `state`; the evaluator itself changes
 * nothing from cell to cell.
 */
#include "engine/DelayEvaluator.h"

#include "engine/DistributedDelay.h"
#include "engine/EngineError.h"
#include "engine/PortLookup.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace sorvane {
namespace {

// For the inputs a step cannot do without; "loss" is looked up without this check, as a missing
// one counts as 0.
std::size_t requiredInput(const ComponentDefinition& component, const QString& name) {
    const auto index = portIndex(component.inputs, name, component.path);
    if (!index)
        throw EngineError(
            QStringLiteral("the delay %1 needs an input \"%2\"").arg(component.path, name));
    return *index;
}

// Compares bits because `value == 0` also holds for -0, which a step can turn into +0: skipping
// that step would change the state.
bool isPositiveZero(double value) {
    return std::bit_cast<uint64_t>(value) == 0;
}

// Stages that all hold +0, with +0 flowing in and a finite loss rate, hold +0 after the step to
// the bit (every share of +0 is ±0, and +0 plus ±0 is +0): a delay waiting for its first inflow
// need not be stepped.
bool staysEmpty(std::span<const double> stages, double inflow, double loss) {
    // An infinite or NaN loss times 0 is NaN, which the stages have to take on, so such a step is
    // not skipped.
    return isPositiveZero(inflow) && std::isfinite(loss) &&
           std::all_of(stages.begin(), stages.end(), isPositiveZero);
}

// The errors of a step, out of its way: building their text in line made every step set up
// room for it.
[[noreturn, gnu::cold, gnu::noinline]] void notAboveZero(const QString& path, double del,
                                                         const StepTime& time) {
    throw EngineError(QStringLiteral("the delay of %1 is %2 on day %3; it must be above 0")
                          .arg(path)
                          .arg(del)
                          .arg(time.day));
}

[[noreturn, gnu::cold, gnu::noinline]] void tooShort(const QString& path, double del,
                                                     std::size_t stages, const StepTime& time) {
    throw EngineError(QStringLiteral("the delay of %1 is %2 days on day %3, too short for "
                                     "%4 stages and steps of %5 days")
                          .arg(path)
                          .arg(del)
                          .arg(time.day)
                          .arg(stages)
                          .arg(time.dt));
}

} // namespace

// A step reads the last stage without asking whether there is one, which is why `k` starts at 1.
// An output that is absent is simply not computed.
DelayEvaluator::DelayEvaluator(const ComponentDefinition& component)
    : path_(component.path),
      stages_(std::size_t(wholeAttribute(component.attributes, QStringLiteral("k"), 1, 10000,
                                         std::nullopt, component.path))),
      inflow_(requiredInput(component, QStringLiteral("inflow"))),
      delay_(requiredInput(component, QStringLiteral("delay"))),
      loss_(portIndex(component.inputs, QStringLiteral("loss"), component.path)),
      outflowOut_(portIndex(component.outputs, QStringLiteral("outflow"), component.path)),
      contentOut_(portIndex(component.outputs, QStringLiteral("content"), component.path)) {
    checkOutputNames(component, {QStringLiteral("outflow"), QStringLiteral("content")});
}

// For example, stages {3, 1} with a delay of 4 days have a turnover of 2 / 4 = 0.5 per day: the
// outflow is 0.5 × 1 = 0.5 and the content 4. A step of 1 day then takes trunc(1 + 2·2·1 / 4) = 2
// substeps.
template <class Input, class Output>
void DelayEvaluator::stepStages(Input input, Output output, std::span<double> state,
                                const StepTime& time) {
    const double del = input(delay_);
    // Written as a negation so that NaN is refused too.
    if (!(del > 0)) [[unlikely]]
        notAboveZero(path_, del, time);
    const double turnover = DistributedDelay::turnover(stages_, del);
    if (outflowOut_)
        output(*outflowOut_) = turnover * state.back();
    // Stages that do not sum to +0 cannot all hold +0: the sum spares looking at each.
    bool mayBeEmpty = true;
    if (contentOut_) {
        const double content = std::accumulate(state.begin(), state.end(), 0.0);
        output(*contentOut_) = content;
        // A sum of +0 proves nothing by itself, as 1 and -1 give it too; `staysEmpty` then looks
        // at each stage. Without a content output there is no sum and it always looks.
        mayBeEmpty = isPositiveZero(content);
    }

    const uint64_t n = DistributedDelay::substeps(stages_, time.dt, del);
    // Comes before the shortcut for empty stages, so a delay that is too short is reported even
    // while nothing is in it. With 10 stages and steps of a day, a delay of 0.00001 days would
    // take about 2 million substeps.
    if (n > maxSubsteps) [[unlikely]]
        tooShort(path_, del, stages_, time);
    const double inflow = input(inflow_);
    const double loss = loss_ ? input(*loss_) : 0.0;
    if (mayBeEmpty && staysEmpty(state, inflow, loss))
        return;
    DistributedDelay::advanceOnly(state, inflow, turnover, loss, time.dt, n);
}

void DelayEvaluator::evaluate(std::span<const double> inputs, std::span<double> outputs,
                              std::span<double> state, const StepTime& time, const CellPlace&) {
    stepStages([&](std::size_t i) { return inputs[i]; },
               [&](std::size_t o) -> double& { return outputs[o]; }, state, time);
}

void DelayEvaluator::evaluateInPlace(const CellPorts& ports, std::span<double> state,
                                     const StepTime& time, const CellPlace&) {
    stepStages([&](std::size_t i) { return ports.input(i); },
               [&](std::size_t o) -> double& { return ports.output(o); }, state, time);
}

} // namespace sorvane
