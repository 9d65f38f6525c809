#include "engine/DelayEvaluator.h"

#include "engine/DistributedDelay.h"
#include "engine/EngineError.h"
#include "engine/PortLookup.h"

#include <QStringList>

#include <numeric>

namespace sorvane {
namespace {

std::size_t requiredInput(const ComponentDefinition& component, const QString& name) {
    const auto index = portIndex(component.inputs, name, component.path);
    if (!index)
        throw EngineError(
            QStringLiteral("the delay %1 needs an input \"%2\"").arg(component.path, name));
    return *index;
}

} // namespace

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

void DelayEvaluator::evaluate(std::span<const double> inputs, std::span<double> outputs,
                              std::span<double> state, const StepTime& time, const CellPlace&) {
    const double del = inputs[delay_];
    if (!(del > 0))
        throw EngineError(QStringLiteral("the delay of %1 is %2 on day %3; it must be above 0")
                              .arg(path_)
                              .arg(del)
                              .arg(time.day));
    if (outflowOut_)
        outputs[*outflowOut_] = DistributedDelay::outflowRate(state, del);
    if (contentOut_)
        outputs[*contentOut_] = std::accumulate(state.begin(), state.end(), 0.0);

    const uint64_t n = DistributedDelay::substeps(stages_, time.dt, del);
    if (n > maxSubsteps)
        throw EngineError(QStringLiteral("the delay of %1 is %2 days on day %3, too short for "
                                         "%4 stages and steps of %5 days")
                              .arg(path_)
                              .arg(del)
                              .arg(time.day)
                              .arg(stages_)
                              .arg(time.dt));
    DistributedDelay::advanceOnly(state, inputs[inflow_], del, loss_ ? inputs[*loss_] : 0.0,
                                  time.dt, n);
}

} // namespace sorvane
