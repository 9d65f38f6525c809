#include "engine/JobCoordinator.h"

#include "engine/EngineError.h"
#include "engine/MpiJob.h"
#include "engine/RunHandOver.h"
#include "engine/SimulationRun.h"

#include <chrono>

namespace sorvane {
namespace {

// A partner holds one run a worker and several more waiting, so that its workers never idle for
// the time a grant takes to arrive: on a busy machine the threads that pass the messages may wait
// milliseconds for a processor, and a short run takes about one.
constexpr uint32_t runsHeldPerWorker = 8;

EngineError stopped() {
    return EngineError(QStringLiteral("stopped on request"));
}

} // namespace

JobCoordinator::JobCoordinator(MpiJob& job) : job_(job), partners_(job.size()) {}

JobCoordinator::~JobCoordinator() {
    finish();
}

void JobCoordinator::gather() {
    IdleWait wait;
    uint32_t waiting = job_.size() - 1;
    while (waiting > 0) {
        if (SimulationRun::stopRequested)
            throw stopped();
        if (std::optional<JobLink::Message> message = link_.poll()) {
            wait.busy();
            Partner& partner = partners_[message->source];
            if (!partner.ready &&
                (message->tag == JobTag::Hello || message->tag == JobTag::SetupFailed)) {
                partner.ready = true;
                --waiting;
            }
            if (message->tag == JobTag::Hello) {
                const uint32_t workers = JobLink::number(message->bytes);
                partner.capacity = workers * runsHeldPerWorker;
                workers_ += workers;
            } else if (message->tag == JobTag::SetupFailed) {
                partner.refusal = QString::fromUtf8(message->bytes);
            }
        } else {
            wait.idle();
        }
    }
    for (uint32_t rank = 1; rank < job_.size(); ++rank) {
        if (!partners_[rank].refusal.isEmpty())
            throw EngineError(QStringLiteral("process %1 of %2: %3")
                                  .arg(rank + 1)
                                  .arg(job_.size())
                                  .arg(partners_[rank].refusal));
    }
}

uint32_t JobCoordinator::runsHeld() const {
    uint32_t held = 0;
    for (const Partner& partner : partners_)
        held += partner.capacity;
    return held;
}

void JobCoordinator::start(RunHandOver& handOver, uint32_t runs) {
    {
        const std::lock_guard lock(mutex_);
        handOver_ = &handOver;
        runs_ = runs;
    }
    thread_ = std::thread([this] { serve(); });
}

// Looks in when the workers have not for a while: while they step long runs, and when every
// one of them waits. Seldom, as every wake-up of a thread on a busy machine can cost a worker its
// processor for a while.
void JobCoordinator::serve() {
    while (!finishing_ && !SimulationRun::stopRequested) {
        bool busy = false;
        {
            const std::lock_guard lock(mutex_);
            if (!finishing_)
                busy = tendLocked();
        }
        if (!busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void JobCoordinator::tend() {
    // Workers that start before the partners do find nothing to tend yet.
    const std::unique_lock lock(mutex_, std::try_to_lock);
    if (lock && !finishing_ && handOver_)
        tendLocked();
}

bool JobCoordinator::tendLocked() {
    bool busy = false;
    try {
        while (std::optional<JobLink::Message> message = link_.poll()) {
            take(std::move(*message));
            busy = true;
        }
        busy = grant() || busy;
    } catch (const EngineError& e) {
        // Lines that cannot be read end the sweep before the run they belong to is written.
        handOver_->fail(0, e.message());
    }
    link_.progress();
    return busy;
}

void JobCoordinator::take(JobLink::Message&& message) {
    Partner& partner = partners_[message.source];
    if (message.tag == JobTag::Chunk) {
        uint32_t run = 0;
        bool last = false;
        RunText text;
        JobLink::readChunk(message.bytes, run, last, text);
        // A run a worker here did again and handed over first is dropped.
        handOver_->deliver(run, text, last, RunHandOver::otherProcesses);
        if (last && partner.outstanding > 0)
            --partner.outstanding;
    } else if (message.tag == JobTag::RunFailed) {
        uint32_t run = 0;
        QString failure;
        JobLink::readFailure(message.bytes, run, failure);
        handOver_->fail(run, failure);
        if (partner.outstanding > 0)
            --partner.outstanding;
    }
}

// Grants runs in turn to the partners with room, one at a time round the ring, so that the runs
// nearest the head are spread among them.
bool JobCoordinator::grant() {
    bool granted = false;
    for (bool more = true; more;) {
        more = false;
        for (uint32_t i = 1; i < job_.size(); ++i) {
            const uint32_t rank = nextPartner_;
            nextPartner_ = nextPartner_ + 1 < job_.size() ? nextPartner_ + 1 : 1;
            Partner& partner = partners_[rank];
            if (partner.outstanding >= partner.capacity)
                continue;
            const std::optional<uint32_t> run = handOver_->claimInWindow();
            if (!run || *run >= runs_)
                return granted;
            link_.send(rank, JobTag::Grant, JobLink::number(*run));
            ++partner.outstanding;
            granted = more = true;
        }
    }
    return granted;
}

void JobCoordinator::finish() {
    if (finished_)
        return;
    finished_ = true;
    finishing_ = true;
    if (thread_.joinable())
        thread_.join();
    // A worker may still be in `tend`; from here on it finds `finishing_` and leaves MPI alone.
    const std::lock_guard lock(mutex_);
    if (SimulationRun::stopRequested) {
        job_.leaveAbruptly();
        return;
    }
    endEveryone();
}

// Tells every other process the sweep is over and takes in whatever they still send until each
// has said goodbye, so that none is left waiting on a message nobody receives.
void JobCoordinator::endEveryone() {
    for (uint32_t rank = 1; rank < job_.size(); ++rank)
        link_.send(rank, JobTag::End, {});
    uint32_t staying = job_.size() - 1;
    IdleWait wait;
    while (staying > 0) {
        if (SimulationRun::stopRequested) {
            job_.leaveAbruptly();
            return;
        }
        if (std::optional<JobLink::Message> message = link_.poll()) {
            wait.busy();
            Partner& partner = partners_[message->source];
            if (message->tag == JobTag::Bye && !partner.gone) {
                partner.gone = true;
                --staying;
            }
        } else {
            link_.progress();
            wait.idle();
        }
    }
    link_.finishSends();
}

} // namespace sorvane
