#pragma once

#include <cstdint>

namespace sorvane {

// How many workers the engine uses.
namespace ThreadCount {

constexpr uint32_t maximum = 1024;

// The environment variable TARNEL_THREADS when set (a whole number from 1 to `maximum`), else
// the number of threads this process may run at once: the processors it is allowed on, shared
// fairly with the other `processesOnThisMachine - 1` processes of an MPI job on this machine.
// Raises EngineError for any other value.
uint32_t fromEnvironment(uint32_t processesOnThisMachine = 1);

// The number of processors this process may run on: fewer than the machine has when it was
// started bound to some (taskset, a container's CPU set, an MPI launcher), at least 1.
uint32_t available();

} // namespace ThreadCount
} // namespace sorvane
