#pragma once

#include "engine/ComponentDefinition.h"
#include "engine/ComponentEvaluator.h"
#include "engine/DataFile.h"
#include "engine/EvaluatorContext.h"

#include <memory>
#include <vector>

namespace sorvane {

// "QXFILE": a time series read from the text file named by "path" (relative paths are taken
// against the model document's folder). Record n of the file (see DataFile) gives the values of
// the run's day n (n from 0: the days t in [n, n + 1)); each output gives the number in the
// record's column named by its "column" attribute (1 for the first), held through the day.
class FileEvaluator : public ComponentEvaluator {
public:
    // Reads the file (once for every worker, through `context`). Raises EngineError naming the
    // component for a missing path, a file it cannot read, and an output without a column.
    FileEvaluator(const ComponentDefinition& component, EvaluatorContext& context);

    void evaluate(std::span<const double> inputs, std::span<double> outputs,
                  std::span<double> state, const StepTime& time, const CellPlace& place) override;

    // The day of the run (0 for the first) a step at `t` days falls in, allowing for the
    // rounding of t.
    static std::size_t runDay(double t);

private:
    QString path_;
    std::shared_ptr<const DataFile> file_;
    std::vector<std::size_t> columns_; // 0-based, per output
};

} // namespace sorvane
