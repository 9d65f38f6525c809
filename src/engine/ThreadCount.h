#pragma once

#include <cstdint>

namespace sorvane {

// How many workers the engine uses.
namespace ThreadCount {

constexpr uint32_t maximum = 1024;

// The environment variable TARNEL_THREADS when set (a whole number from 1 to `maximum`), else
// the number of threads the machine runs at once. Raises EngineError for any other value.
uint32_t fromEnvironment();

} // namespace ThreadCount
} // namespace sorvane
