#include "engine/ProgressReporter.h"

#include "common/NumberText.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sorvane {
namespace {

// A day in plain digits ("day 25346 of 200000", never "2e+05"), as short as reads back exactly.
QString dayText(float day) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, day, std::chars_format::fixed);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

} // namespace

int ProgressReporter::intervalFromEnvironment() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TARNEL_PROGRESS_INTERVAL_MS", &ok);
    return ok && ms >= 0 ? ms : defaultIntervalMs;
}

ProgressReporter::ProgressReporter(const SimulationSetup& setup, Say say, int intervalMs)
    : setup_(setup), say_(std::move(say)), interval_(std::chrono::milliseconds(intervalMs)),
      // The first line waits one interval too, so a short run prints none.
      next_(Clock::now() + interval_) {}

QString ProgressReporter::line(uint32_t run, uint32_t rowsInRun) const {
    const uint32_t rowsPerRun = setup_.rowsPerRun();
    const uint32_t runs = setup_.runCount();
    const IndependentVariable& day = setup_.day();
    const uint32_t lastRowInRun = rowsInRun == 0 ? 0 : rowsInRun - 1;
    const uint64_t done = uint64_t(run) * rowsPerRun + rowsInRun;
    return QStringLiteral("Progress: run %1 of %2, day %3 of %4, %5 of %6 rows")
        .arg(run + 1)
        .arg(runs)
        .arg(dayText(day.value(day.valueIndex(lastRowInRun))))
        .arg(dayText(day.value(day.valueIndex(rowsPerRun == 0 ? 0 : rowsPerRun - 1))))
        .arg(done)
        .arg(uint64_t(runs) * rowsPerRun);
}

QString ProgressReporter::steppingLine(const StepsReached& reached, uint64_t stepsPerRun) const {
    const uint32_t runs = setup_.runCount();
    const double firstDay = setup_.day().start();
    const double perDay = setup_.stepsPerDay;
    // The day of the last step done, and of a run's last step, in whole days: a line a few
    // times a second has no use for the fraction of a day.
    const auto wholeDay = [&](uint64_t stepsDone) {
        const uint64_t step = stepsDone == 0 ? 0 : stepsDone - 1;
        return qint64(std::floor(firstDay + double(step) / perDay));
    };
    const uint64_t total = uint64_t(runs) * stepsPerRun;
    return QStringLiteral("Progress: run %1 of %2, day %3 of %4, %5 of %6 steps")
        .arg(std::min(reached.run, runs == 0 ? 0 : runs - 1) + 1)
        .arg(runs)
        .arg(wholeDay(std::min(reached.stepsInRun, stepsPerRun)))
        .arg(wholeDay(stepsPerRun))
        .arg(std::min(reached.steps, total))
        .arg(total);
}

bool ProgressReporter::due() {
    const Clock::time_point now = Clock::now();
    if (now < next_)
        return false;
    next_ = now + interval_;
    return true;
}

void ProgressReporter::rowsWritten(uint32_t run, uint32_t rowsInRun) {
    const std::lock_guard lock(mutex_);
    if (due())
        say_(line(run, rowsInRun));
}

void ProgressReporter::stepsReached(const StepsReached& reached, uint64_t stepsPerRun) {
    const std::lock_guard lock(mutex_);
    // Workers between runs, or a backup of a run counted twice and then once, never make the
    // count go back.
    if (reached.steps <= stepsTold_ || !due())
        return;
    stepsTold_ = reached.steps;
    say_(steppingLine(reached, stepsPerRun));
}

} // namespace sorvane
