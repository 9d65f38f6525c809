#pragma once

#include <functional>

namespace sorvane::TerminationSignals {

// Makes SIGTERM, SIGINT and SIGHUP end this process cleanly: the handler itself sends SIGTERM to
// every engine's process group at once (so no engine outlives this process, however busy its
// event loop is), then `onSignal` is called from the event loop with the signal's number, to
// exit from there. A second such signal ends the process at once. Call once, after the
// application object exists.
void install(std::function<void(int)> onSignal);

// What the application does on a signal: every event loop is told to end with status
// 128 + signal, and told again every few milliseconds, so that an alert's own loop, a loop begun
// after it, or one not yet begun when the signal came, cannot keep the application. The caller
// returns from main once the loop it runs ends (`received()` says why).
void endEveryLoop(int signal);

// The first termination signal received, or 0.
int received();

} // namespace sorvane::TerminationSignals
