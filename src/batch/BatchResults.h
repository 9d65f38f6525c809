#pragma once

#include "run/RunResults.h"

#include <QString>

namespace sorvane {

class AlertPresenter;
struct BatchDocument;

// The results of one document as the window holds them (the run's own results object, fed from
// the document's settings and model tree), and the reading of a results file left by an earlier
// run.
class BatchResults {
public:
    // Neither is owned; both must outlive the results.
    BatchResults(const BatchDocument& document, AlertPresenter& alerts);

    // What a run builds when the engine's output has ended.
    RunResults& runResults() { return results_; }

    // Reads the results file left by an earlier run, in the steps a finished run takes, and checks
    // that the file was written for this document's variables and holds every row. False, with a
    // reason, when there is no such file or it belongs to other settings.
    bool readExistingResults(QString* error);
    // True once every step has succeeded and every row was read.
    bool isComplete(QString* error = nullptr) const;

    // Valid once isComplete().
    const IndependentVariableList& independentVariables() const {
        return *results_.independentVariables();
    }
    const std::vector<DependentVariable>& dependentVariables() const {
        return results_.dependentVariables();
    }
    const SimulationData& simulationData() const { return *results_.simulationData(); }
    const QString& resultsPath() const { return reader_.path(); }

private:
    bool checkLeadingLabels(QString* error) const;

    AlertPresenter& alerts_;
    ResultsFileReader reader_;
    RunResults results_;
};

} // namespace sorvane
