#pragma once

#include <sys/types.h>

namespace sorvane::EngineProcessGroups {

// The process groups of the engines this process has running, kept where a signal handler can
// reach them: each engine leads its own group, so one signal reaches it and anything it started.
void add(pid_t group);
void remove(pid_t group);
// Sends `signal` to every group held. Safe to call from a signal handler.
void signalAll(int signal);

} // namespace sorvane::EngineProcessGroups
