#pragma once

#include "common/Alerts.h"
#include "results/DependentVariable.h"
#include "results/GridCells.h"
#include "results/IndependentVariableList.h"
#include "results/SimulationData.h"
#include "run/LaunchedRun.h"
#include "run/RunResultSteps.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

// The results of the latest run of one document that ended well: its independent variables,
// its dependent variables with the results file's response labels, and its simulation data,
// together with the run they came from (whose directory lives as long as they do). A reading
// builds all of them from the run's record, model tree and results file, or changes nothing, so
// the data are never read with another run's rows and a failed run leaves the previous results
// as they were.
class RunResults : public QObject, public RunResultSteps {
    Q_OBJECT
public:
    // `alerts` (not owned) shows a missing results file.
    explicit RunResults(AlertPresenter& alerts, QObject* parent = nullptr);

    // The one place the results of a run are read: the run's results directory passes the
    // private-directory check, then the independent variables (from the run's record), the
    // header's response labels, the dependent variables and every data row. The header's
    // leading labels are not used: another engine may name them otherwise. A missing results
    // file is shown through the alerts ("File Not Found").
    bool readRun(std::shared_ptr<const LaunchedRun> run, QString* error) override;

    // The run the results came from; none before the first reading.
    const std::shared_ptr<const LaunchedRun>& run() const { return run_; }
    bool hasResults() const { return run_ != nullptr; }
    QString resultsPath() const { return run_ ? run_->resultsPath() : QString(); }

    const std::optional<IndependentVariableList>& independentVariables() const {
        return independentVariables_;
    }
    uint32_t nRowsOfData() const override;
    std::size_t outputCount() const override { return dependentVariables_.size(); }
    const std::vector<DependentVariable>& dependentVariables() const { return dependentVariables_; }
    std::vector<DependentVariable>& dependentVariables() { return dependentVariables_; }
    const QStringList& responseVariableLabels() const { return responseVariableLabels_; }
    // Its own shape (rows, columns) and the column maxima `yMax`; none before a reading. A
    // reading never changes the data held: it replaces them, so a holder of this pointer (an
    // export writing on a worker thread) keeps the data it took for as long as it needs them.
    const std::shared_ptr<const SimulationData>& simulationData() const { return simulationData_; }

    // The run's grid and whether its numbers are the sum of the cells (the default) or one
    // chosen cell.
    const GridCells& cells() const { return cells_; }
    // Reads the run's numbers again for one cell, or for the sum of them all (none). A cell
    // outside the grid, or a reading that fails, changes nothing and says why.
    bool chooseCell(std::optional<GridCell> cell, QString* error);

    // Lets the results and their run directory go.
    void clear();

signals:
    // Something a plot reads has been replaced or withdrawn.
    void resultsChanged();

private:
    AlertPresenter& alerts_;
    std::shared_ptr<const LaunchedRun> run_;
    std::optional<IndependentVariableList> independentVariables_;
    std::vector<DependentVariable> dependentVariables_;
    QStringList responseVariableLabels_;
    std::shared_ptr<const SimulationData> simulationData_;
    GridCells cells_;
    // The cell asked for, kept for the next runs while their grid has it.
    std::optional<GridCell> chosenCell_;
};

} // namespace sorvane
