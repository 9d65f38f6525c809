#pragma once

#include "engine/SimulationSetup.h"
#include "engine/StepsReached.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>

namespace sorvane {

// Tells how far the writing of the results has come, and how far the stepping has come between
// rows, in the progress lines described in docs/engine-output.md, at most one line per interval
// however often it is told: a long run is written in many chunks, and a window reading one line
// per chunk would drown in them. Both kinds share the interval.
class ProgressReporter {
public:
    using Clock = std::chrono::steady_clock;
    using Say = std::function<void(const QString& line)>;

    // The shortest time between two lines unless the environment asks otherwise.
    static constexpr int defaultIntervalMs = 250;
    // "TARNEL_PROGRESS_INTERVAL_MS" in the environment, when it holds a whole number of
    // milliseconds (0 reports every chunk); the default otherwise.
    static int intervalFromEnvironment();

    ProgressReporter(const SimulationSetup& setup, Say say, int intervalMs);

    // Rows [0, rowsInRun) of run `run` (from 0) are written; from one thread at a time.
    void rowsWritten(uint32_t run, uint32_t rowsInRun);
    // The stepping has come to `reached` (of `stepsPerRun` steps a run); from a clock. A line
    // only when the steps moved on since the last one.
    void stepsReached(const StepsReached& reached, uint64_t stepsPerRun);

    // The lines for those moments, whatever the interval.
    QString line(uint32_t run, uint32_t rowsInRun) const;
    QString steppingLine(const StepsReached& reached, uint64_t stepsPerRun) const;

private:
    // Whether a line may be said now; takes the interval when it may. Under `mutex_`.
    bool due();

    const SimulationSetup& setup_;
    Say say_;
    Clock::duration interval_;
    std::mutex mutex_;
    Clock::time_point next_;
    uint64_t stepsTold_ = 0;
};

} // namespace sorvane
