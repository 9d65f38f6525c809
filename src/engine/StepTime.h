#pragma once

namespace sorvane {

// The clock of one simulation step, as a component sees it.
struct StepTime {
    double day = 0; // the first day plus t
    double t = 0;   // days since the start of the run
    double dt = 0;  // the length of one step in days
};

} // namespace sorvane
