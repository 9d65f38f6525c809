#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"

#include <random>
#include <vector>

namespace sorvane {

// "QXRANDOM": every output draws a new number each step from the component's "distribution":
// "uniform" between "min" and "max" (0 and 1 when absent), or "normal" with "mean" and "sd" (0
// and 1). Each cell of each run has its own std::mt19937_64, seeded from the "seed" attribute,
// the component's id, the run's combination and the cell, so a run's numbers do not depend on
// which worker does it or in what order.
class RandomEvaluator : public ComponentEvaluator {
public:
    // Raises EngineError naming the component for an unknown distribution, a bad seed, or
    // bounds that give no distribution (max below min, a negative sd).
    explicit RandomEvaluator(const ComponentDefinition& component);

    std::size_t extraBytesPerCell() const override { return sizeof(Stream); }
    void start(std::span<double> state, const CellPlace& place) override;
    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;

private:
    struct Stream {
        std::mt19937_64 engine;
        std::normal_distribution<double> normal;
    };
    bool normal_ = false;
    double a_ = 0; // min, or mean
    double b_ = 1; // max, or sd
    uint64_t seed_ = 0;
    uint64_t idHash_ = 0;
    std::vector<Stream> streams_; // by the cell's local index
};

} // namespace sorvane
