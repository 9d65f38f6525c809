/*
 * Builds the record of a run as one JSON object and writes it to `run.json`. The setters only
 * insert keys into `fields_`; `writeRunning` and `writeEnded` put the whole object on disk,
 * replacing the file, so whatever is set after one write waits for the next. The path functions
 * and `keepDocumentCopy` work from a directory given to them and use nothing of the object.
 */
#include "engine/RunManifest.h"

#include "common/BuildVersion.h"
#include "engine/EngineError.h"
#include "engine/ResumeJournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

namespace sorvane {
namespace {

QString utcText(const QDateTime& when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

RunManifest::RunManifest(QString directory, const QStringList& arguments)
    : directory_(std::move(directory)) {
    // Started first, so that `seconds` covers everything from construction on; it is a timer of
    // its own, so setting the system clock during the run does not distort it.
    clock_.start();
    fields_.insert(QStringLiteral("format"), QStringLiteral("sorvane-run-manifest 1"));
    fields_.insert(QStringLiteral("engineVersion"), QString::fromLatin1(BuildVersion::version()));
    fields_.insert(QStringLiteral("engineCommit"), QString::fromLatin1(BuildVersion::commit()));
    fields_.insert(QStringLiteral("command"),
                   (QStringList{QStringLiteral("Tarnel")} + arguments).join(QLatin1Char(' ')));
    // The whole command line, launcher and all, when whoever started the engine said it.
    const QString launch = qEnvironmentVariable("TARNEL_LAUNCH_COMMAND");
    // Relies on `command` being inserted already: it is the value used when the variable is unset
    // or empty.
    fields_.insert(QStringLiteral("launchCommand"),
                   launch.isEmpty() ? fields_.value(QStringLiteral("command")).toString() : launch);
    fields_.insert(QStringLiteral("host"), QSysInfo::machineHostName());
    fields_.insert(QStringLiteral("startedUtc"), utcText(QDateTime::currentDateTimeUtc()));
    // A fixed text, not taken from the generator, so it has to be changed by hand together with
    // the seeding.
    fields_.insert(QStringLiteral("randomSeeding"),
                   QStringLiteral("a std::mt19937_64 for each cell of each run of each random "
                                  "component, seeded from its seed attribute, its id, the run "
                                  "and the cell: the same numbers whatever the threads and "
                                  "processes"));
}

QString RunManifest::manifestPath(const QString& directory) {
    return directory + QStringLiteral("/run.json");
}

QString RunManifest::documentCopyPath(const QString& directory) {
    return directory + QStringLiteral("/run-document.sorvane");
}

void RunManifest::keepDocumentCopy(const QString& directory, const QByteArray& bytes) {
    QString error;
    if (!replaceFile(documentCopyPath(directory), bytes, &error))
        throw EngineError(QStringLiteral("cannot keep the run's record: %1").arg(error));
}

void RunManifest::setInputs(const InputDigests& inputs) {
    fields_.insert(QStringLiteral("documentPath"), inputs.documentPath);
    fields_.insert(QStringLiteral("documentSha256"), inputs.documentSha256);
    fields_.insert(QStringLiteral("modelPath"), inputs.modelPath);
    fields_.insert(QStringLiteral("modelSha256"), inputs.modelSha256);
    QJsonArray files;
    for (const auto& [path, digest] : inputs.dataFiles)
        files.append(
            QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("sha256"), digest}});
    // Inserted after the loop because the object takes the array as it is now; without data files
    // the key is still there, with an empty array.
    fields_.insert(QStringLiteral("dataFiles"), files);
}

void RunManifest::setSweep(uint32_t threads, uint32_t processes, uint32_t runs, uint64_t rows,
                           uint32_t outputs, uint32_t outputFiles) {
    fields_.insert(QStringLiteral("threads"), qint64(threads));
    fields_.insert(QStringLiteral("processes"), qint64(processes));
    fields_.insert(QStringLiteral("runs"), qint64(runs));
    fields_.insert(QStringLiteral("rows"), qint64(rows));
    fields_.insert(QStringLiteral("outputs"), qint64(outputs));
    fields_.insert(QStringLiteral("outputFiles"), qint64(outputFiles));
}

void RunManifest::setResumedAt(uint32_t run) {
    // Widened before the addition, so the largest run number does not wrap to 0. Run 40 is written
    // as 41, and the key is missing when this is not called.
    fields_.insert(QStringLiteral("resumedAtRun"), qint64(run) + 1);
}

bool RunManifest::write(QString* error) const {
    // Whole or not at all, but not synced: the record of a run is worth no wait at its start.
    return replaceFile(manifestPath(directory_),
                       QJsonDocument(fields_).toJson(QJsonDocument::Indented), error);
}

void RunManifest::writeRunning() {
    fields_.insert(QStringLiteral("status"), QStringLiteral("running"));
    QString error;
    if (!write(&error))
        throw EngineError(QStringLiteral("cannot keep the run's record: %1").arg(error));
}

void RunManifest::writeEnded(int exitStatus, const QString& failure, bool stopped) {
    // Zero wins over `stopped`: status 0 with `stopped` true is `finished`, 3 with it is
    // `stopped`, and 3 without it is `failed`.
    fields_.insert(QStringLiteral("status"), exitStatus == 0 ? QStringLiteral("finished")
                                             : stopped       ? QStringLiteral("stopped")
                                                             : QStringLiteral("failed"));
    fields_.insert(QStringLiteral("exitStatus"), exitStatus);
    if (!failure.isEmpty())
        fields_.insert(QStringLiteral("failure"), failure);
    fields_.insert(QStringLiteral("endedUtc"), utcText(QDateTime::currentDateTimeUtc()));
    fields_.insert(QStringLiteral("seconds"), double(clock_.nsecsElapsed()) / 1e9);
    // A failed write is ignored here, unlike in `writeRunning`; an earlier `run.json` then stays
    // as it was, since `replaceFile` leaves it alone until the rename.
    write(nullptr);
}

} // namespace sorvane
