#pragma once

#include "common/Alerts.h"
#include "document/SettingsRecord.h"
#include "results/DependentVariable.h"
#include "results/IndependentVariableList.h"
#include "results/ResultsFileReader.h"
#include "results/SimulationData.h"
#include "run/RunResultSteps.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace sorvane {

class ModelNode;

// The results of the latest run of one document: its independent variables, its dependent
// variables with the results file's response labels, and its simulation data. Each is built
// from the settings, the model tree and the results file by the results readers; a failed step
// withdraws them all, so the data are never read with another run's rows.
class RunResults : public QObject, public RunResultSteps {
    Q_OBJECT
public:
    using RecordSource = std::function<SettingsRecordPtr()>;
    using TopLevelNodes = std::function<std::vector<ModelNode*>()>;

    // `alerts` (not owned) shows the missing results file.
    RunResults(RecordSource record, TopLevelNodes topLevelNodes, AlertPresenter& alerts,
               QObject* parent = nullptr);

    // The results file to read; by default the one in the user's private directory.
    void setResultsPath(const QString& path) { resultsPath_ = path; }

    // None before the first run, from each launch until its run has finished, and after a
    // failed reading.
    const std::optional<IndependentVariableList>& independentVariables() const {
        return independentVariables_;
    }
    uint32_t nRowsOfData() const;
    const std::vector<DependentVariable>& dependentVariables() const { return dependentVariables_; }
    std::vector<DependentVariable>& dependentVariables() { return dependentVariables_; }
    const QStringList& responseVariableLabels() const { return responseVariableLabels_; }
    // Its own shape (rows, columns) and the column maxima `yMax`.
    const std::optional<SimulationData>& simulationData() const { return simulationData_; }

    void clearIndependentVariables() override;
    bool constructIndependentVariables(QString* error) override;
    bool constructDependentVariables(QString* error) override;
    bool getSimulationData(QString* error) override;
    void withdrawResults() override;

signals:
    // Something a plot reads has been replaced or withdrawn.
    void resultsChanged();

private:
    ResultsFileReader reader() const;

    RecordSource record_;
    TopLevelNodes topLevelNodes_;
    AlertPresenter& alerts_;
    std::optional<QString> resultsPath_;
    std::optional<IndependentVariableList> independentVariables_;
    std::vector<DependentVariable> dependentVariables_;
    QStringList responseVariableLabels_;
    std::optional<SimulationData> simulationData_;
};

} // namespace sorvane
