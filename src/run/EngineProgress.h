#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace sorvane {

// One progress line of the engine (docs/engine-output.md): of the rows written,
// "Progress: run 3 of 12, day 20 of 30, 80 of 360 rows", or of the steps done between rows,
// "Progress: run 1 of 1, day 41 of 271, 4031664 of 27000001 steps".
struct EngineProgress {
    enum class Count { Rows, Steps };
    uint32_t run = 0; // from 1
    uint32_t runs = 0;
    QString day;
    QString lastDay;
    Count count = Count::Rows;
    uint64_t rowsWritten = 0; // or steps done
    uint64_t rows = 0;        // or steps in all

    // Rows written (or steps done) of all, from 0 to 1.
    double fraction() const;
    // "run 3 of 12, day 20 of 30" (the day part alone for a single run).
    QString description() const;

    // The progress a line tells, or nothing for any other line. `line` has no line break.
    static std::optional<EngineProgress> parse(const QString& line);
};

// Gathers the engine's output, which arrives in pieces of any size, into whole lines.
class OutputLines {
public:
    // Every line completed by `text`, without its line break.
    QStringList take(const QString& text);

private:
    QString partial_;
};

} // namespace sorvane
