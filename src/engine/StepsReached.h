#pragma once

#include <cstdint>

namespace sorvane {

// How far the stepping of a sweep has come, read by a clock while the workers step: the lowest
// run being stepped (from 0), the steps done in it, and the steps done over the whole sweep (of
// runs × steps a run).
struct StepsReached {
    uint32_t run = 0;
    uint64_t stepsInRun = 0;
    uint64_t steps = 0;
};

} // namespace sorvane
