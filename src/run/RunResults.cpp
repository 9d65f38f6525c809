/*
 * Holds the results on show and replaces them as one set. readRun builds the new variables and
 * data in locals, moves them into the members only when each check has passed, and then signals
 * the change. chooseCell runs the same reading again with another cell, and clear empties the set.
 * chosenCell_ is the request and cells_.chosen what the data were read with; the two can differ.
 */
#include "run/RunResults.h"

#include "common/FailWith.h"
#include "document/SettingKeys.h"
#include "results/DependentVariableList.h"
#include "results/ResultsFileReader.h"

#include <exception>

namespace sorvane {

RunResults::RunResults(AlertPresenter& alerts, QObject* parent)
    : QObject(parent), alerts_(alerts) {}

uint32_t RunResults::nRowsOfData() const {
    return independentVariables_ ? independentVariables_->nRowsOfData : 0;
}

bool RunResults::readRun(std::shared_ptr<const LaunchedRun> run, QString* error) {
    if (!run || !run->folder)
        return failWith(error, tr("the run has no results directory"));
    if (!run->folder->checkResultsDirectory(error))
        return false;
    if (!run->record)
        return failWith(error, tr("the document %1 could not be read").arg(run->documentPath));
    if (!run->tree)
        return failWith(error, tr("the model of %1 could not be read").arg(run->documentPath));

    GridCells cells = GridCells::ofDimensions(run->record->text(SettingKeys::dimensions));
    // A chosen cell outside this run's grid is left out of this reading but stays in chosenCell_,
    // so a later run whose grid has it uses it again.
    if (chosenCell_ && cells.contains(*chosenCell_))
        cells.chosen = chosenCell_;
    // Nothing may escape into the caller.
    try {
        std::optional<IndependentVariableList> independent =
            sorvane::constructIndependentVariables(*run->record, error);
        if (!independent)
            return false;
        // The file is opened and its header read once; the data come from the same opening.
        ResultsFileReader reader(run->resultsPath());
        const std::optional<ResultsHeader> header = reader.readHeader();
        if (!header) {
            // A missing results file ends the reading here, once the user has been told.
            alerts_.present(reader.fileNotFoundAlert());
            return failWith(error, tr("the results file %1 was not found").arg(reader.path()));
        }
        QString headerError;
        DependentVariableList dependent = sorvane::constructDependentVariables(
            run->topLevelNodes(), static_cast<uint32_t>(independent->variables.size()), *header,
            &headerError);
        // A cut header would shift every column after the cut onto the wrong output.
        if (!headerError.isEmpty())
            return failWith(error, headerError);
        // One more than the independent variables: two of them give 3 leading fields.
        const auto leadingFields = static_cast<uint32_t>(independent->variables.size() + 1);
        ResultsFileReader::Options options;
        options.groupIndex = cells.groupIndex();
        std::optional<SimulationData> data = reader.getSimulationData(
            leadingFields, independent->nRowsOfData,
            static_cast<uint32_t>(dependent.variables.size()), options, error);
        if (!data)
            return false;
        if (!data->isComplete())
            return failWith(error,
                            tr("the results file %1 holds %2 of the %3 rows the settings give")
                                .arg(reader.path())
                                .arg(data->rowsRead)
                                .arg(data->nRowsOfData));
        data->responseVariableLabels = dependent.responseVariableLabels;
        data->cells = cells;
        // No result member has been touched above, so a return before this point leaves the old
        // results whole.
        independentVariables_ = std::move(independent);
        responseVariableLabels_ = std::move(dependent.responseVariableLabels);
        dependentVariables_ = std::move(dependent.variables);
        simulationData_ = std::make_shared<const SimulationData>(std::move(*data));
        cells_ = cells;
        run_ = std::move(run);
    } catch (const std::exception& failure) {
        return failWith(error, QString::fromLocal8Bit(failure.what()));
    }
    // Sent only once the whole set is in place, so a slot does not meet new variables with old
    // data. It stands outside the try, so an exception from a slot is not reported as a failed
    // reading.
    emit resultsChanged();
    return true;
}

bool RunResults::chooseCell(std::optional<GridCell> cell, QString* error) {
    // Before a first run there is no grid to check against, so any cell is accepted and kept for
    // the run to come.
    if (cell && run_ && !cells_.contains(*cell))
        return failWith(error, tr("there is no cell (%1, %2) in this model's grid of %3 × %4 cells")
                                   .arg(cell->first)
                                   .arg(cell->second)
                                   .arg(cells_.firstCount)
                                   .arg(cells_.secondCount));
    const std::optional<GridCell> before = chosenCell_;
    // Set before the reading because readRun takes the cell from here; a failed reading puts the
    // old one back below.
    chosenCell_ = cell;
    if (!run_ || cells_.chosen == cell)
        return true;
    // The same run read again: the data of the run directory it still holds.
    if (!readRun(run_, error)) {
        chosenCell_ = before;
        return false;
    }
    return true;
}

// chosenCell_ is left alone, so the next reading still asks for the same cell. The run's directory
// outlives this call if an export still shares the run.
void RunResults::clear() {
    run_.reset();
    independentVariables_.reset();
    dependentVariables_.clear();
    responseVariableLabels_.clear();
    simulationData_.reset();
    cells_ = {};
    emit resultsChanged();
}

} // namespace sorvane
