#pragma once

#include <QString>

namespace sorvane {

// How a run of the child process ended, as far as the runner can tell.
enum class ProcessOutcome {
    // The child was launched; its output has ended or the run was stopped.
    Ran,
    // The program could not be started: no output and no results will come from this run.
    FailedToStart,
};

// The callbacks a TaskWrapper makes on its owner, all on the main thread.
class TaskWrapperController {
public:
    virtual ~TaskWrapperController() = default;

    // First thing in startProcess, before the child is created.
    virtual void processStarted() = 0;
    // Once for each non-empty piece of decoded output, in the order read.
    virtual void appendOutput(const QString& output) = 0;
    // Once per run, after every byte of output has been relayed. A launch that fails first
    // relays the reason as output, then finishes with ProcessOutcome::FailedToStart.
    virtual void processFinished(ProcessOutcome outcome) = 0;
};

} // namespace sorvane
