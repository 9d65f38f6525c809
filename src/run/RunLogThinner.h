#pragma once

#include <QString>

#include <cstdint>

namespace sorvane {

// Keeps the run's log readable however long the sweep: of the engine's lines that only tell how
// far it has come ("Run K of N…" and the progress lines) the log keeps the first and the last
// run's and at most one a second between them; the progress bar and the status carry the rest.
// Every other line is kept.
class RunLogThinner {
public:
    static constexpr qint64 intervalMs = 1000;

    // Whether `line` (without its break), said `elapsedMs` into the run, goes into the log.
    bool keep(const QString& line, qint64 elapsedMs);
    // How many lines were left out so far.
    uint64_t leftOut() const { return leftOut_; }

private:
    qint64 lastKeptMs_ = -intervalMs;
    uint64_t leftOut_ = 0;
};

} // namespace sorvane
