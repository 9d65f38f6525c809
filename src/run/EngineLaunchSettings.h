#pragma once

#include "run/EngineLaunch.h"

namespace sorvane {

// The "Run the engine with" preference, kept in the application's settings.
namespace EngineLaunchSettings {

EngineLaunch load();
void save(const EngineLaunch& launch);

} // namespace EngineLaunchSettings
} // namespace sorvane
