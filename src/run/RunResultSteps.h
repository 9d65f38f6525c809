#pragma once

#include <QString>

namespace sorvane {

// The results of a run as the run control builds them when the engine's output has ended. Each
// step relies on the one before: the dependent variables need the count of independent variables,
// the data reader needs both counts and the number of data rows.
class RunResultSteps {
public:
    virtual ~RunResultSteps() = default;

    // At every launch: the previous run's rows no longer describe the results file.
    virtual void clearIndependentVariables() = 0;

    // Each step gives false and a reason when it could not be done.
    virtual bool constructIndependentVariables(QString* error) = 0;
    // Reads the results file's header. A results file that cannot be opened is shown to the user
    // and throws FileNotFoundException.
    virtual bool constructDependentVariables(QString* error) = 0;
    virtual bool getSimulationData(QString* error) = 0;

    // After a step failed: no results at all rather than a mix of two runs.
    virtual void withdrawResults() = 0;
};

} // namespace sorvane
