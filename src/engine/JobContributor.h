#pragma once

#include "engine/JobLink.h"
#include "engine/ModelInstance.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace sorvane {

class MpiJob;
class SweepRunner;

// A process of a job that does not write: it tells the writer how many workers it brings, runs
// the runs it is granted on them and sends each run's lines back as they are made, until the
// writer ends the job. It holds only the lines not yet sent, a few chunks a worker at most.
class JobContributor {
public:
    explicit JobContributor(MpiJob& job);

    // Takes part with one worker for each of `instances` (none for a sweep the writer keeps to
    // itself). Returns when the writer ended the job; raises EngineError when a stop was
    // requested.
    void serve(const SweepRunner& sweep, std::vector<std::unique_ptr<ModelInstance>> instances);
    // Tells the writer this process could not prepare its part, then waits for the end. Once
    // `serve` has begun the writer no longer listens for that: the message goes to `err` and
    // the process leaves the job abruptly, which makes the launcher end it.
    void refuse(const QString& message, std::FILE* err);

private:
    void awaitEnd();

    MpiJob& job_;
    JobLink link_;
    bool spoken_ = false;
};

} // namespace sorvane
