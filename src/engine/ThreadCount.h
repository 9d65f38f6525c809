#pragma once

#include <cstdint>

namespace sorvane {

// How many workers the engine uses.
namespace ThreadCount {

constexpr uint32_t maximum = 1024;

// The environment variable TARNEL_THREADS when set (a whole number from 1 to `maximum`), else
// `available()` up to `maximum`. Raises EngineError for any other value.
uint32_t fromEnvironment();

// The number of processors this process may run on: fewer than the machine has when it was
// started bound to some (taskset, a container's CPU set), at least 1.
uint32_t available();

} // namespace ThreadCount
} // namespace sorvane
