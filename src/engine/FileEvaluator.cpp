/*
 * Feeds one record of a data file per day of the run into the outputs. The constructor gets the
 * file through the context and turns each output's column into a zero-based index. `evaluate`
 * finds the record for the step's time with `runDay` and copies those columns, raising EngineError
 * when the record or a column is absent.
 */
#include "engine/FileEvaluator.h"

#include "engine/EngineError.h"
#include "engine/PortLookup.h"

#include <cmath>

namespace sorvane {

// For example, t = 2.9999999999 gives day 3, not 2, while 2.5 gives 2. A negative t gives day 0,
// which keeps the conversion to an unsigned type in range.
std::size_t FileEvaluator::runDay(double t) {
    // t = step / stepsPerDay may fall a hair short of a whole day it stands for.
    return std::size_t(std::max(0.0, std::floor(t + 1e-9)));
}

FileEvaluator::FileEvaluator(const ComponentDefinition& component, EvaluatorContext& context)
    : path_(component.path) {
    const QString path = component.attributes.value(QStringLiteral("path")).toString().trimmed();
    if (path.isEmpty())
        throw EngineError(QStringLiteral("the file input %1 has no \"path\"").arg(component.path));
    file_ = context.dataFile(path, component.path);
    // Kept in the order of the outputs, so that columns_[o] belongs to outputs[o]; column 1 is
    // stored as 0.
    for (const PortDefinition& output : component.outputs)
        columns_.push_back(std::size_t(wholeAttribute(output.attributes, QStringLiteral("column"),
                                                      1, 1000000, std::nullopt, output.path)) -
                           1);
}

void FileEvaluator::evaluate(std::span<const double>, std::span<double> outputs, std::span<double>,
                             const StepTime& time, const CellPlace&) {
    const std::size_t day = runDay(time.t);
    if (day >= file_->lineCount())
        throw EngineError(QStringLiteral("the file %1 of %2 has no line for day %3 (day %4 of "
                                         "the run): it holds %5 days")
                              .arg(file_->path(), path_)
                              .arg(std::floor(time.day + 1e-9))
                              .arg(day + 1)
                              .arg(file_->lineCount()));
    const std::span<const double> line = file_->line(day);
    for (std::size_t o = 0; o < columns_.size(); ++o) {
        // Checked on each step, as the lines may differ in length.
        if (columns_[o] >= line.size())
            throw EngineError(QStringLiteral("line %1 of %2 (the file of %3) has no column %4")
                                  .arg(file_->fileLineNumber(day))
                                  .arg(file_->path(), path_)
                                  .arg(columns_[o] + 1));
        outputs[o] = line[columns_[o]];
    }
}

} // namespace sorvane
