#pragma once

#include <cstdio>
#include <optional>

namespace sorvane {

// `sorvane --help` and `sorvane --version`: answered before any window system is asked for, so
// they work without a display. Gives the exit status when the command line asked for either,
// having printed the answer to `out`; nothing otherwise (the application then starts, and Qt's
// own options such as -platform still reach it).
// `version` is the application's ("0.1.0").
std::optional<int> answerInformationRequest(int argc, char* argv[], const char* version,
                                            std::FILE* out);

} // namespace sorvane
