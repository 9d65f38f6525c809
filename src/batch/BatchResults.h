#pragma once

#include "batch/HeldReports.h"
#include "run/EngineLaunch.h"
#include "run/RunResults.h"

#include <QString>

#include <cstdio>

namespace sorvane {

class AlertPresenter;
struct BatchDocument;

// The results of one document as the window holds them, read by the run's own reading: those
// of a new run, or those of the document's last run, which the tool keeps in a place of its own
// (RunFolder::lastRunPath) so that `export` and `plot` find them.
class BatchResults {
public:
    // Neither is owned; both must outlive the results.
    BatchResults(const BatchDocument& document, AlertPresenter& alerts);

    RunResults& runResults() { return results_; }

    // Runs the engine beside this executable on the document through the window's run control,
    // writing the engine's output, its progress and the closing line to `output` as they come,
    // reads the results and keeps the run as the document's last. False, with a reason (the
    // closing line for a run that failed), when the engine is missing or no results were read.
    // The engine is started as `launch` says. A run that is refused or fails reports only its
    // reason: its alerts and log lines, which would repeat it, are dropped.
    // With `resume`, goes on with the document's stopped run instead (RunControl::resume).
    bool runDocument(std::FILE* output, QString* error, const EngineLaunch& launch = {},
                     bool resume = false);

    // Reads the results of the document's last run, checking that they were written for this
    // document's settings and hold every row. False, with a reason, when there is no such run
    // or its results belong to other settings; its alerts then say no more than the reason.
    bool readExistingResults(QString* error);
    // True once results have been read.
    bool isComplete(QString* error = nullptr) const;

    // Valid once isComplete().
    const IndependentVariableList& independentVariables() const {
        return *results_.independentVariables();
    }
    const std::vector<DependentVariable>& dependentVariables() const {
        return results_.dependentVariables();
    }
    const SimulationData& simulationData() const { return *results_.simulationData(); }
    // The results file read, or before any reading the one of the document's last run (which
    // may not exist).
    QString resultsPath() const;

private:
    bool runHeld(std::FILE* output, QString* error, const EngineLaunch& launch, bool resume);
    bool readHeld(QString* error);

    const BatchDocument& document_;
    // The run's and the reading's alerts, held while a run goes on.
    HeldReports alerts_;
    RunResults results_;
};

} // namespace sorvane
