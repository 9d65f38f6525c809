#pragma once

#include <QString>

#include <cstdint>

namespace sorvane {

// Keeps the run's log readable however long the run or the sweep: the progress lines go to the
// bar alone, and of the "Run K of N…" lines the log keeps the first few, the last run's and at
// most one a second between them; the bar and the status carry the rest. Every other line is
// kept.
class RunLogThinner {
public:
    static constexpr qint64 intervalMs = 1000;

    // The first `keptFirst` run lines are all kept, so a small sweep shows each of its runs.
    explicit RunLogThinner(int keptFirst = 20) : keptFirst_(keptFirst) {}

    // Whether `line` (without its break), said `elapsedMs` into the run, goes into the log.
    bool keep(const QString& line, qint64 elapsedMs);
    // How many "Run K of N" lines were left out so far.
    uint64_t leftOut() const { return leftOut_; }

private:
    int keptFirst_ = 20;
    int runLines_ = 0;
    qint64 lastKeptMs_ = -intervalMs;
    uint64_t leftOut_ = 0;
};

} // namespace sorvane
