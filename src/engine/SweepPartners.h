#pragma once

#include <cstdint>

namespace sorvane {

class RunHandOver;

// Workers outside this process (the other processes of an MPI job) that take whole runs of a
// sweep from the same hand-over as this process's own workers and deliver their lines to it.
class SweepPartners {
public:
    virtual ~SweepPartners() = default;

    // How many workers they bring.
    virtual uint32_t workers() const = 0;
    // Starts handing runs below `runs` out to them, taken from `handOver`, and their lines and
    // failures back into it. Returns at once.
    virtual void start(RunHandOver& handOver, uint32_t runs) = 0;
    // Hands out no more runs and tells them the sweep is over; returns once they are done with
    // `handOver`. Never raises.
    virtual void finish() = 0;
};

} // namespace sorvane
