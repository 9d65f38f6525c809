#include "batch/BatchResults.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "results/FileNotFoundException.h"

#include <QFileInfo>

namespace sorvane {

BatchResults::BatchResults(const BatchDocument& document, AlertPresenter& alerts)
    : alerts_(alerts), results_([record = document.record] { return record; },
                                [&tree = document.tree] { return tree.topLevelNodes(); }, alerts) {
    results_.setResultsPath(reader_.path());
}

bool BatchResults::isComplete(QString* error) const {
    const auto& data = results_.simulationData();
    if (!results_.independentVariables() || !data)
        return failWith(error, QStringLiteral("no results were read"));
    if (!data->isComplete())
        return failWith(error, QStringLiteral("the results file %1 holds %2 of the %3 rows this "
                                              "document's settings give")
                                   .arg(reader_.path())
                                   .arg(data->rowsRead)
                                   .arg(data->nRowsOfData));
    return true;
}

bool BatchResults::checkLeadingLabels(QString* error) const {
    // The engine heads its columns with "row", the steppers' port paths and "day"; a file headed
    // otherwise was written for another document's settings.
    const auto& variables = results_.independentVariables()->variables;
    const QStringList leading =
        reader_.readHeader(0, static_cast<uint32_t>(variables.size() + 1), alerts_);
    bool matches = leading.size() == static_cast<qsizetype>(variables.size() + 1);
    for (size_t i = 0; matches && i < variables.size(); ++i)
        matches = leading[static_cast<qsizetype>(i + 1)] == variables[i].name();
    if (!matches)
        return failWith(error, QStringLiteral("the results file %1 was written for other settings "
                                              "(its columns are %2); run this document first")
                                   .arg(reader_.path(), leading.join(QStringLiteral(", "))));
    return true;
}

bool BatchResults::readExistingResults(QString* error) {
    // Asked first, so that a document never run gets one plain line rather than the alert too.
    if (!QFileInfo::exists(reader_.path()))
        return failWith(
            error,
            QStringLiteral("no results file at %1; run the document first").arg(reader_.path()));
    bool read = false;
    try {
        read = results_.constructIndependentVariables(error) && checkLeadingLabels(error) &&
               results_.constructDependentVariables(error) && results_.getSimulationData(error) &&
               isComplete(error);
    } catch (const FileNotFoundException& missing) {
        failWith(
            error,
            QStringLiteral("no results file at %1; run the document first").arg(missing.path()));
    }
    if (!read)
        results_.withdrawResults();
    return read;
}

} // namespace sorvane
