#pragma once

#include "engine/SimulationSetup.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace sorvane {

// Tells how far the writing of the results has come, in the progress lines described in
// docs/engine-output.md, at most once per interval however often it is told: a long run is
// written in many chunks, and a window reading one line per chunk would drown in them.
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

    // The line for that moment, whatever the interval.
    QString line(uint32_t run, uint32_t rowsInRun) const;

private:
    const SimulationSetup& setup_;
    Say say_;
    Clock::duration interval_;
    Clock::time_point next_;
};

} // namespace sorvane
