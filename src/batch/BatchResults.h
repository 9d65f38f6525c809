#pragma once

#include "results/DependentVariableList.h"
#include "results/IndependentVariableList.h"
#include "results/ResultsFileReader.h"
#include "results/SimulationData.h"
#include "run/RunResultSteps.h"

#include <optional>

namespace sorvane {

class AlertPresenter;
struct BatchDocument;

// The results of one document's run, built by the application's own readers in the order a
// finished run builds them: independent variables from the settings, dependent variables from
// the model tree and the results file's header, then the data lines.
class BatchResults : public RunResultSteps {
public:
    // Neither is owned; both must outlive the results.
    BatchResults(const BatchDocument& document, AlertPresenter& alerts);

    void clearIndependentVariables() override;
    bool constructIndependentVariables(QString* error) override;
    bool constructDependentVariables(QString* error) override;
    bool getSimulationData(QString* error) override;
    void withdrawResults() override;

    // Reads the results file left by an earlier run: the three steps, then checks that the file
    // was written for this document's variables and holds every row. False, with a reason, when
    // there is no such file or it belongs to another document.
    bool readExistingResults(QString* error);
    // True once all three steps have succeeded and every row was read.
    bool isComplete(QString* error = nullptr) const;

    const IndependentVariableList& independentVariables() const { return *independent_; }
    const DependentVariableList& dependentVariables() const { return *dependent_; }
    const SimulationData& simulationData() const { return *data_; }
    const QString& resultsPath() const { return reader_.path(); }

private:
    bool checkLeadingLabels(QString* error) const;

    const BatchDocument& document_;
    AlertPresenter& alerts_;
    ResultsFileReader reader_;
    std::optional<IndependentVariableList> independent_;
    std::optional<DependentVariableList> dependent_;
    std::optional<SimulationData> data_;
};

} // namespace sorvane
