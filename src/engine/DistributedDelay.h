#pragma once

#include <cstdint>
#include <span>

namespace sorvane {

// The time-varying distributed delay in its storage form (Manetsch 1976; Vansickle 1977): k
// stages Q1..Qk, with
//     dQ1/dt = u - (k/DEL)·Q1 - μ·Q1
//     dQi/dt = (k/DEL)·(Qi-1 - Qi) - μ·Qi    (i = 2..k)
// and the outflow (k/DEL)·Qk, integrated by explicit Euler in substeps short enough that no
// substep moves more than half a stage. Every amount taken from a stage is given to the next,
// to the outflow or to the loss, so the content is conserved to rounding.
namespace DistributedDelay {

// The substeps of one step of `dt` days: trunc(1 + 2·k·dt / DEL). `del` must be above 0.
// Inline, as every step of every delay asks for it.
inline uint64_t substeps(std::size_t k, double dt, double del) {
    // Converting truncates, and at 1 or above that is trunc itself.
    const double n = 1.0 + 2.0 * double(k) * dt / del;
    return n < 1.0 ? 1 : n > 1.8e19 ? UINT64_MAX : uint64_t(n);
}

// What left the delay during one step (amounts, not rates).
struct StepFlows {
    double outflow = 0;
    double loss = 0;
};

// Advances `stages` by `dt` days in `substeps` substeps, with inflow `u` (per day), delay `del`
// (days, above 0) and loss rate `mu` (per day) held through the step.
StepFlows advance(std::span<double> stages, double u, double del, double mu, double dt,
                  uint64_t substeps);

// `advance` without counting the flows, for the engine's steps, which do not need them, and
// given `turnover`, k/DEL as `turnover(stages.size(), del)` gives it, which a step also needs
// for the outflow.
void advanceOnly(std::span<double> stages, double u, double turnover, double mu, double dt,
                 uint64_t substeps);

// k/DEL: the share of a stage's content that moves on, per day.
inline double turnover(std::size_t k, double del) {
    return double(k) / del;
}

// The outflow rate (k/DEL)·Qk.
inline double outflowRate(std::span<const double> stages, double del) {
    return turnover(stages.size(), del) * stages.back();
}

} // namespace DistributedDelay
} // namespace sorvane
