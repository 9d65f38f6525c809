/*
 * Serves the outputs of a weather component from a daily file read whole at construction. The
 * constructor checks the thresholds and the run of days, then stores for each line a record in
 * `days_` and, in `lastDays_`, the last step day that reads it. Both evaluate functions first call
 * `holdDayOf`, which points `held_` at the step's record, then copy out the columns chosen by
 * output name. `held_` points into `days_`, so `days_` must not change once steps are evaluated.
 */
#include "engine/WeatherEvaluator.h"

#include "engine/AttributeNumber.h"
#include "engine/DegreeDays.h"
#include "engine/EngineError.h"
#include "engine/PortLookup.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace sorvane {

namespace {

// A step at `day` reads the record of the day `day + 1e-9` falls in, so that rounding in the
// step's time never takes a step back to the day before.
double shiftedDay(double day) {
    // A step meant for day 12 but computed as 11.9999999999 becomes 12.0000000009, whose floor is
    // 12.
    return day + 1e-9;
}

// The last day whose shifted day is before `end`: those before it are too, as rounding keeps the
// order of numbers.
double lastDayBefore(double end) {
    // Only a first guess: this subtraction and the addition in `shiftedDay` both round, so the
    // loops below move it one double at a time to the exact limit.
    double day = end - 1e-9;
    constexpr double below = -std::numeric_limits<double>::infinity();
    constexpr double above = std::numeric_limits<double>::infinity();
    // Near an `end` of 1e8 doubles lie about 1.5e-8 apart, so `end - 1e-9` rounds back to `end`
    // and this loop steps down once.
    while (day > below && !(shiftedDay(day) < end))
        day = std::nextafter(day, below);
    // Steps up while the next double still reads a day before `end`, so the result is the largest
    // that does.
    while (day < above && shiftedDay(std::nextafter(day, above)) < end)
        day = std::nextafter(day, above);
    return day;
}

} // namespace

WeatherEvaluator::WeatherEvaluator(const ComponentDefinition& component, EvaluatorContext& context)
    : path_(component.path) {
    // The order must match the enum `Column`, as the index of a name here is cast to its column.
    const QStringList names{QStringLiteral("tmin"), QStringLiteral("tmax"), QStringLiteral("tavg"),
                            QStringLiteral("degreeDays")};
    checkOutputNames(component, names);
    for (const PortDefinition& output : component.outputs)
        outputColumns_.push_back(Column(names.indexOf(output.name)));

    const QVariantMap& attributes = component.attributes;
    const double lower =
        numberAttribute(attributes, QStringLiteral("lowerThreshold"), 0.0, component.path);
    const double upper = numberAttribute(attributes, QStringLiteral("upperThreshold"),
                                         std::numeric_limits<double>::infinity(), component.path);
    // Written as a negation so that a threshold that is not a number is refused too, along with
    // equal ones.
    if (!(upper > lower))
        throw EngineError(QStringLiteral("the \"upperThreshold\" of %1 (%2) must be above its "
                                         "\"lowerThreshold\" (%3)")
                              .arg(component.path)
                              .arg(upper)
                              .arg(lower));

    const QString path = attributes.value(QStringLiteral("path")).toString().trimmed();
    if (path.isEmpty())
        throw EngineError(QStringLiteral("the weather %1 has no \"path\"").arg(component.path));
    const std::shared_ptr<const DataFile> file = context.dataFile(path, component.path);
    filePath_ = file->path();
    // A file of no lines passes this loop; the error comes from `holdDayOf`, when a step first
    // asks for a day.
    for (std::size_t i = 0; i < file->lineCount(); ++i) {
        const std::span<const double> line = file->line(i);
        // A lambda, so the text is put together only for a line that fails.
        const auto where = [&] {
            return QStringLiteral("line %1 of the weather file %2 of %3")
                .arg(file->fileLineNumber(i))
                .arg(filePath_, path_);
        };
        if (line.size() < 3)
            throw EngineError(
                QStringLiteral("%1 holds %2 numbers; a day needs three: the day, the minimum "
                               "and the maximum temperature")
                    .arg(where())
                    .arg(line.size()));
        if (i == 0)
            firstDay_ = line[0];
        // Record i must be for day `firstDay_ + i`, which lets `holdDayOf` find a record by
        // subtraction. With a first day of 120, the line at i = 5 must say 125; a gap, a repeat or
        // a fraction raises.
        if (line[0] != std::floor(line[0]) || line[0] != firstDay_ + double(i))
            throw EngineError(QStringLiteral("%1 is for day %2; it must be day %3, the day "
                                             "after the line before")
                                  .arg(where())
                                  .arg(line[0])
                                  .arg(firstDay_ + double(i)));
        const double tmin = line[1];
        const double tmax = line[2];
        if (tmin > tmax)
            throw EngineError(QStringLiteral("%1 has a minimum temperature (%2) above its "
                                             "maximum (%3)")
                                  .arg(where())
                                  .arg(tmin)
                                  .arg(tmax));
        // The values stand in the order of `Column`. Before `::` only namespaces and types are
        // looked up, so `DegreeDays` here is not the enumerator of that name.
        days_.push_back(
            {tmin, tmax, (tmin + tmax) / 2, DegreeDays::singleSine(tmin, tmax, lower, upper)});
        // Kept in step with `days_`, one entry a record. The record of day 120 ends where day 121
        // begins, so its entry is about 120.999999999.
        lastDays_.push_back(lastDayBefore(line[0] + 1));
    }
}

void WeatherEvaluator::holdDayOf(const StepTime& time) {
    // The steps of a day, in every cell, read the same record: look it up once a day.
    const double shifted = shiftedDay(time.day);
    // `heldDay_` starts as not-a-number, which makes both comparisons false, so the first step
    // always goes on to the lookup.
    if (shifted >= heldDay_ && shifted < heldDay_ + 1)
        return;
    const double day = std::floor(shifted);
    // With a first day of 120, a step at 122.25 has the floor 122 and reads record 2.
    const double index = day - firstDay_;
    // Checked while still a double, since casting a negative or too large value to an index would
    // be undefined.
    if (index < 0 || index >= double(days_.size()))
        throw EngineError(QStringLiteral("the weather file %1 of %2 has no line for day %3%4")
                              .arg(filePath_, path_)
                              .arg(day)
                              .arg(days_.empty() ? QStringLiteral(" (it is empty)")
                                                 : QStringLiteral(" (it holds days %1 to %2)")
                                                       .arg(firstDay_)
                                                       .arg(firstDay_ + double(days_.size()) - 1)));
    // These three change together and only after the range check, so a step that raises leaves the
    // earlier day held whole.
    heldDay_ = day;
    held_ = &days_[std::size_t(index)];
    heldThrough_ = lastDays_[std::size_t(index)];
}

void WeatherEvaluator::evaluate(std::span<const double>, std::span<double> outputs,
                                std::span<double>, const StepTime& time, const CellPlace&) {
    holdDayOf(time);
    for (std::size_t o = 0; o < outputColumns_.size(); ++o)
        outputs[o] = (*held_)[outputColumns_[o]];
}

void WeatherEvaluator::evaluateInPlace(const CellPorts& ports, std::span<double>,
                                       const StepTime& time, const CellPlace&) {
    // The same values as `evaluate` gives, written straight to the cell's ports.
    holdDayOf(time);
    for (std::size_t o = 0; o < outputColumns_.size(); ++o)
        ports.output(o) = (*held_)[outputColumns_[o]];
}

} // namespace sorvane
