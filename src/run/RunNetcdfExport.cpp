/*
 * Turns the results on show into a NetCDF file in two steps. The first checks that a run, its
 * record, its folder, its variables and its data are all present, then gathers shared pointers,
 * copies and descriptive fields into one object. The second fills in the pointers and hands
 * everything to writeResultsNetcdf, without going back to the RunResults it came from.
 */
#include "run/RunNetcdfExport.h"

#include "document/SettingKeys.h"
#include "document/SettingsRecord.h"
#include "results/ManifestEntries.h"
#include "run/RunProvenance.h"
#include "run/RunResults.h"

#include <QFileInfo>

namespace sorvane {

namespace {

QDateTime startDateOf(const SettingsRecord& record) {
    const QVariant value = record.value(SettingKeys::startDay);
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    return dateFromText(value.toString());
}

// A grid side as a whole number of at least 1: 2.7 gives 2, while 0, a negative number or NaN
// fails the comparison and gives 1, so none of them reaches the cast.
uint32_t side(float value) {
    return value >= 1.0f ? static_cast<uint32_t>(value) : 1u;
}

} // namespace

std::optional<RunNetcdfExport> RunNetcdfExport::of(const RunResults& results,
                                                   const QString& command, QString* error) {
    const auto& run = results.run();
    if (!run || !run->record || !run->folder || !results.independentVariables() ||
        !results.simulationData()) {
        if (error)
            *error = QStringLiteral("There are no results to export.");
        return std::nullopt;
    }
    RunNetcdfExport made;
    made.run_ = run;
    made.independent_ = *results.independentVariables();
    made.dependent_ = results.dependentVariables();
    made.data_ = results.simulationData();
    ResultsNetcdfSource& source = made.source_;
    source.resultsPath = results.resultsPath();
    const auto [x, y] = pairFromText(run->record->text(SettingKeys::dimensions));
    source.gridRows = side(x);
    source.gridColumns = side(y);
    source.startDate = startDateOf(*run->record);
    source.title = QFileInfo(run->documentPath).fileName();
    source.history =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral(": ") + command;
    // A run without a manifest is written without its provenance; a manifest that is not one
    // is refused.
    const QString manifestPath = RunProvenance::manifestPath(run->folder->path());
    if (QFileInfo::exists(manifestPath)) {
        const std::optional<QJsonObject> manifest = RunProvenance::readFile(manifestPath, error);
        // readFile has already put the reason in error.
        if (!manifest)
            return std::nullopt;
        source.provenance = manifestEntries(*manifest);
    }
    return made;
}

bool RunNetcdfExport::write(const QString& path, QString* error) const {
    // The pointers go into a local copy because they aim at members of this object, whose address
    // changes when it is returned or moved; stored in source_, they would still point at the old
    // one.
    ResultsNetcdfSource source = source_;
    source.independent = &independent_;
    source.dependent = &dependent_;
    source.data = data_.get();
    return writeResultsNetcdf(source, path, error);
}

bool exportRunNetcdf(const RunResults& results, const QString& path, const QString& command,
                     QString* error) {
    const std::optional<RunNetcdfExport> netcdf = RunNetcdfExport::of(results, command, error);
    return netcdf && netcdf->write(path, error);
}

} // namespace sorvane
