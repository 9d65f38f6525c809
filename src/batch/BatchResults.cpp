#include "batch/BatchResults.h"

#include "batch/BatchDocument.h"
#include "results/FileNotFoundException.h"

#include <QFileInfo>

namespace sorvane {

namespace {
bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}
} // namespace

BatchResults::BatchResults(const BatchDocument& document, AlertPresenter& alerts)
    : document_(document), alerts_(alerts) {}

void BatchResults::clearIndependentVariables() {
    independent_.reset();
}

bool BatchResults::constructIndependentVariables(QString* error) {
    independent_ = sorvane::constructIndependentVariables(*document_.record, error);
    return independent_.has_value();
}

bool BatchResults::constructDependentVariables(QString* error) {
    if (!independent_)
        return fail(error, QStringLiteral("the independent variables were not built"));
    dependent_ = sorvane::constructDependentVariables(
        document_.tree.topLevelNodes(), static_cast<uint32_t>(independent_->variables.size()),
        reader_, alerts_);
    return true;
}

bool BatchResults::getSimulationData(QString* error) {
    if (!independent_ || !dependent_)
        return fail(error, QStringLiteral("the variables were not built"));
    const auto leading = static_cast<uint32_t>(independent_->variables.size() + 1);
    data_ = reader_.getSimulationData(leading, independent_->nRowsOfData,
                                      static_cast<uint32_t>(dependent_->variables.size()), error);
    if (data_)
        data_->responseVariableLabels = dependent_->responseVariableLabels;
    return data_.has_value();
}

void BatchResults::withdrawResults() {
    independent_.reset();
    dependent_.reset();
    data_.reset();
}

bool BatchResults::isComplete(QString* error) const {
    if (!independent_ || !dependent_ || !data_)
        return fail(error, QStringLiteral("no results were read"));
    if (!data_->isComplete())
        return fail(error, QStringLiteral("the results file %1 holds %2 of the %3 rows this "
                                          "document's settings give")
                               .arg(reader_.path())
                               .arg(data_->rowsRead)
                               .arg(data_->nRowsOfData));
    return true;
}

bool BatchResults::checkLeadingLabels(QString* error) const {
    // The engine heads its columns with "row", the steppers' port paths and "day"; a file headed
    // otherwise was written for another document's settings.
    const auto& variables = independent_->variables;
    const QStringList leading =
        reader_.readHeader(0, static_cast<uint32_t>(variables.size() + 1), alerts_);
    bool matches = leading.size() == static_cast<qsizetype>(variables.size() + 1);
    for (size_t i = 0; matches && i < variables.size(); ++i)
        matches = leading[static_cast<qsizetype>(i + 1)] == variables[i].name();
    if (!matches)
        return fail(error, QStringLiteral("the results file %1 was written for other settings "
                                          "(its columns are %2); run this document first")
                               .arg(reader_.path(), leading.join(QStringLiteral(", "))));
    return true;
}

bool BatchResults::readExistingResults(QString* error) {
    // Asked first, so that a document never run gets one plain line rather than the alert too.
    if (!QFileInfo::exists(reader_.path()))
        return fail(
            error,
            QStringLiteral("no results file at %1; run the document first").arg(reader_.path()));
    try {
        if (!constructIndependentVariables(error) || !checkLeadingLabels(error) ||
            !constructDependentVariables(error) || !getSimulationData(error)) {
            withdrawResults();
            return false;
        }
    } catch (const FileNotFoundException& missing) {
        withdrawResults();
        return fail(
            error,
            QStringLiteral("no results file at %1; run the document first").arg(missing.path()));
    }
    if (!isComplete(error)) {
        withdrawResults();
        return false;
    }
    return true;
}

} // namespace sorvane
