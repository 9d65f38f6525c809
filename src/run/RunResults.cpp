#include "run/RunResults.h"

#include "results/DependentVariableList.h"
#include "results/ResultsFileReader.h"

namespace sorvane {

RunResults::RunResults(RecordSource record, TopLevelNodes topLevelNodes, AlertPresenter& alerts,
                       QObject* parent)
    : QObject(parent), record_(std::move(record)), topLevelNodes_(std::move(topLevelNodes)),
      alerts_(alerts) {}

ResultsFileReader RunResults::reader() const {
    return resultsPath_ ? ResultsFileReader(*resultsPath_) : ResultsFileReader();
}

uint32_t RunResults::nRowsOfData() const {
    return independentVariables_ ? independentVariables_->nRowsOfData : 0;
}

void RunResults::clearIndependentVariables() {
    independentVariables_.reset();
    emit resultsChanged();
}

bool RunResults::constructIndependentVariables(QString* error) {
    const SettingsRecordPtr record = record_ ? record_() : nullptr;
    if (!record) {
        if (error)
            *error = tr("the document holds no settings");
        return false;
    }
    independentVariables_ = sorvane::constructIndependentVariables(*record, error);
    emit resultsChanged();
    return independentVariables_.has_value();
}

bool RunResults::constructDependentVariables(QString* error) {
    if (!independentVariables_) {
        if (error)
            *error = tr("the independent variables are missing");
        return false;
    }
    const std::vector<ModelNode*> nodes =
        topLevelNodes_ ? topLevelNodes_() : std::vector<ModelNode*>{};
    // Throws FileNotFoundException, after telling the user, when the results file is missing;
    // the previous list is then kept until the run control withdraws it.
    QString headerError;
    DependentVariableList built = sorvane::constructDependentVariables(
        nodes, static_cast<uint32_t>(independentVariables_->variables.size()), reader(), alerts_,
        &headerError);
    // A cut header would shift every column after the cut onto the wrong output.
    if (!headerError.isEmpty()) {
        if (error)
            *error = headerError;
        return false;
    }
    responseVariableLabels_ = std::move(built.responseVariableLabels);
    dependentVariables_ = std::move(built.variables);
    emit resultsChanged();
    return true;
}

bool RunResults::getSimulationData(QString* error) {
    simulationData_.reset();
    if (!independentVariables_) {
        if (error)
            *error = tr("the independent variables are missing");
        return false;
    }
    const auto leadingFields = static_cast<uint32_t>(independentVariables_->variables.size() + 1);
    simulationData_ =
        reader().getSimulationData(leadingFields, independentVariables_->nRowsOfData,
                                   static_cast<uint32_t>(dependentVariables_.size()), error);
    if (simulationData_)
        simulationData_->responseVariableLabels = responseVariableLabels_;
    emit resultsChanged();
    return simulationData_.has_value();
}

void RunResults::withdrawResults() {
    independentVariables_.reset();
    dependentVariables_.clear();
    responseVariableLabels_.clear();
    simulationData_.reset();
    emit resultsChanged();
}

} // namespace sorvane
