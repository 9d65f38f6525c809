#include "engine/DistributedDelay.h"

#include <cmath>

namespace sorvane::DistributedDelay {

namespace {

// The substeps themselves, with or without counting what left. The stages see the same
// arithmetic either way, in the same order, so both give the same numbers to the bit.
template <bool countFlows>
StepFlows advanceStages(std::span<double> stages, double u, double turnover, double mu, double dt,
                        uint64_t substeps) {
    const std::size_t k = stages.size();
    double* const q = stages.data();
    // Dividing by 1 gives the same number: spare the division in the usual case.
    const double h = substeps == 1 ? dt : dt / double(substeps);
    const double rate = turnover * h; // the share of a stage that moves on per substep
    const double lossShare = mu * h;
    const double inflow = u * h;
    StepFlows flows;
    for (uint64_t s = 0; s < substeps; ++s) {
        // Every stage gives `rate` of its old content to the next and loses `lossShare` of it.
        // From the last stage back, so that each stage still holds its old content when the
        // stage after it takes its share; the stages do not depend on each other within a
        // substep, so this loop runs several stages at a time.
        if constexpr (countFlows) {
            flows.outflow += rate * q[k - 1];
            for (std::size_t i = k; i-- > 0;)
                flows.loss += lossShare * q[i];
        }
        for (std::size_t i = k - 1; i > 0; --i)
            q[i] += rate * q[i - 1] - rate * q[i] - lossShare * q[i];
        q[0] += inflow - rate * q[0] - lossShare * q[0];
    }
    return flows;
}

} // namespace

StepFlows advance(std::span<double> stages, double u, double del, double mu, double dt,
                  uint64_t substeps) {
    return advanceStages<true>(stages, u, double(stages.size()) / del, mu, dt, substeps);
}

void advanceOnly(std::span<double> stages, double u, double turnover, double mu, double dt,
                 uint64_t substeps) {
    advanceStages<false>(stages, u, turnover, mu, dt, substeps);
}

} // namespace sorvane::DistributedDelay
