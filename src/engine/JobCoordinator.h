#pragma once

#include "engine/JobLink.h"
#include "engine/SweepPartners.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvane {

class MpiJob;

// The writing process's side of a job: learns what the other processes bring, grants them runs
// inside the writer's window, hands their lines and failures to the writer, and ends the job.
// Between `start` and `finish` this process's MPI calls are made one thread at a time: mostly by
// the workers between their runs (`tend`), else by a thread of its own that looks in now and then.
class JobCoordinator : public SweepPartners {
public:
    explicit JobCoordinator(MpiJob& job);
    ~JobCoordinator() override; // finishes
    JobCoordinator(const JobCoordinator&) = delete;
    JobCoordinator& operator=(const JobCoordinator&) = delete;

    // Waits until every other process has prepared its part. Raises EngineError with the
    // failure of the first one that could not, or when a stop was requested.
    void gather();

    uint32_t workers() const override { return workers_; }
    uint32_t runsHeld() const override;
    void start(RunHandOver& handOver, uint32_t runs) override;
    void tend() override;
    void finish() override;

    uint64_t bytesReceived() const { return link_.bytesReceived(); }
    uint64_t messagesReceived() const { return link_.messagesReceived(); }

private:
    struct Partner {
        uint32_t capacity = 0;    // runs it may hold at once
        uint32_t outstanding = 0; // runs granted and not yet delivered whole
        bool ready = false;       // said Hello or SetupFailed
        bool gone = false;        // said Bye
        QString refusal;
    };

    void serve();
    bool tendLocked(); // with `mutex_` held; true when something came or went
    void take(JobLink::Message&& message);
    bool grant();
    void endEveryone();

    MpiJob& job_;
    JobLink link_;
    std::vector<Partner> partners_; // by rank; the writer's own entry unused
    uint32_t workers_ = 0;
    RunHandOver* handOver_ = nullptr;
    uint32_t runs_ = 0;
    uint32_t nextPartner_ = 1;
    std::mutex mutex_; // held by the thread making MPI calls between `start` and `finish`
    std::atomic<bool> finishing_{false};
    std::thread thread_;
    bool finished_ = false;
};

} // namespace sorvane
