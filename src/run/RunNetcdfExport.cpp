#include "run/RunNetcdfExport.h"

#include "document/SettingsRecord.h"
#include "results/ManifestEntries.h"
#include "results/ResultsNetcdf.h"
#include "run/RunResults.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace sorvane {

namespace {

QDateTime startDateOf(const SettingsRecord& record) {
    const QVariant value = record.value(QStringLiteral("startDay"));
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    return dateFromText(value.toString());
}

uint32_t side(float value) {
    return value >= 1.0f ? static_cast<uint32_t>(value) : 1u;
}

} // namespace

bool exportRunNetcdf(const RunResults& results, const QString& path, const QString& command,
                     QString* error) {
    const auto& run = results.run();
    if (!run || !run->record || !results.independentVariables() || !results.simulationData()) {
        if (error)
            *error = QStringLiteral("There are no results to export.");
        return false;
    }
    ResultsNetcdfSource source;
    source.independent = &*results.independentVariables();
    source.dependent = &results.dependentVariables();
    source.data = &*results.simulationData();
    source.resultsPath = results.resultsPath();
    const auto [x, y] = pairFromText(run->record->text(QStringLiteral("dimensions")));
    source.gridRows = side(x);
    source.gridColumns = side(y);
    source.startDate = startDateOf(*run->record);
    source.title = QFileInfo(run->documentPath).fileName();
    source.history =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral(": ") + command;
    const auto manifest = readRunManifest(
        QFileInfo(source.resultsPath).dir().filePath(QString::fromLatin1(runManifestName)), error);
    if (!manifest)
        return false;
    source.provenance = *manifest;
    return writeResultsNetcdf(source, path, error);
}

} // namespace sorvane
