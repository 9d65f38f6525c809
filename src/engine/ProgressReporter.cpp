#include "engine/ProgressReporter.h"

#include "common/NumberText.h"

#include <QByteArray>
#include <QtGlobal>

#include <charconv>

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

void ProgressReporter::rowsWritten(uint32_t run, uint32_t rowsInRun) {
    const Clock::time_point now = Clock::now();
    if (now < next_)
        return;
    next_ = now + interval_;
    say_(line(run, rowsInRun));
}

} // namespace sorvane
