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
    // How many runs they may hold at once, begun or waiting for a worker: the window of runs
    // handed out and not yet written is widened by as many, so that their waiting runs never
    // crowd out the runs of the workers here.
    virtual uint32_t runsHeld() const = 0;
    // Starts handing runs below `runs` out to them, taken from `handOver`, and their lines and
    // failures back into it. Returns at once.
    virtual void start(RunHandOver& handOver, uint32_t runs) = 0;
    // Takes in what they sent and hands out more runs now, unless another thread does so
    // already; never waits. The workers here call it between their runs, so that the partners'
    // lines and grants need not wait for a thread to be woken. Safe from any thread after
    // `start`.
    virtual void tend() = 0;
    // Hands out no more runs and tells them the sweep is over; returns once they are done with
    // `handOver`. Never raises.
    virtual void finish() = 0;
};

} // namespace sorvane
