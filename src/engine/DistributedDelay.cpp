#include "engine/DistributedDelay.h"

#include <cmath>

namespace sorvane::DistributedDelay {

uint64_t substeps(std::size_t k, double dt, double del) {
    const double n = std::trunc(1.0 + 2.0 * double(k) * dt / del);
    return n < 1.0 ? 1 : n > 1.8e19 ? UINT64_MAX : uint64_t(n);
}

StepFlows advance(std::span<double> stages, double u, double del, double mu, double dt,
                  uint64_t substeps) {
    const std::size_t k = stages.size();
    const double h = dt / double(substeps);
    const double rate = double(k) / del * h; // the share of a stage that moves on per substep
    const double lossShare = mu * h;
    const double inflow = u * h;
    StepFlows flows;
    for (uint64_t s = 0; s < substeps; ++s) {
        // From the last stage back, so that each stage still holds its old content when the
        // stage after it takes its share.
        double moved = rate * stages[k - 1];
        flows.outflow += moved;
        for (std::size_t i = k; i-- > 0;) {
            const double lost = lossShare * stages[i];
            const double in = i > 0 ? rate * stages[i - 1] : inflow;
            stages[i] += in - moved - lost;
            flows.loss += lost;
            moved = in;
        }
    }
    return flows;
}

double outflowRate(std::span<const double> stages, double del) {
    return double(stages.size()) / del * stages.back();
}

} // namespace sorvane::DistributedDelay
