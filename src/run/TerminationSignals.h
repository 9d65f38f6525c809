#pragma once

#include <functional>

namespace sorvane::TerminationSignals {

// Makes SIGTERM, SIGINT and SIGHUP end this process cleanly: the handler itself sends SIGTERM to
// every engine's process group at once (so no engine outlives this process, however busy its
// event loop is), then `onSignal` is called from the event loop with the signal's number, to
// exit from there. A second such signal ends the process at once. Call once, after the
// application object exists.
void install(std::function<void(int)> onSignal);

// The first termination signal received, or 0.
int received();

} // namespace sorvane::TerminationSignals
