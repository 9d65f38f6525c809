#pragma once

#include <QString>

#include <exception>

namespace sorvane {

// The words for a failure caught anywhere in the engine: an EngineError's message, "out of
// memory", or what another exception says of itself.
QString failureMessage(const std::exception_ptr& failure);

} // namespace sorvane
