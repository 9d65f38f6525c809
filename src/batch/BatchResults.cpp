#include "batch/BatchResults.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/ConsoleRunView.h"
#include "batch/SavedDocument.h"
#include "common/FailWith.h"
#include "common/Log.h"
#include "common/PrivateDirectory.h"
#include "document/SettingsCheck.h"
#include "run/LaunchedRun.h"
#include "run/RunControl.h"
#include "run/RunFolder.h"
#include "run/StaleRunCheck.h"
#include "run/TerminationSignals.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace sorvane {

BatchResults::BatchResults(const BatchDocument& document, AlertPresenter& alerts)
    : document_(document), alerts_(alerts), results_(alerts_) {}

QString BatchResults::resultsPath() const {
    if (results_.hasResults())
        return results_.resultsPath();
    const std::optional<QString> lastRun = RunFolder::lastRunPath(document_.path);
    return lastRun ? PrivateDirectory::resultsPathUnder(*lastRun) : QString();
}

bool BatchResults::isComplete(QString* error) const {
    if (!results_.hasResults())
        return failWith(error, QStringLiteral("no results were read"));
    return true;
}

bool BatchResults::runDocument(std::FILE* output, QString* error, const EngineLaunch& launch,
                               bool resume) {
    alerts_.hold();
    const bool ran = runHeld(output, error, launch, resume);
    if (ran)
        alerts_.release();
    else
        alerts_.discard();
    return ran;
}

bool BatchResults::runHeld(std::FILE* output, QString* error, const EngineLaunch& launch,
                           bool resume) {
    // What the window marks as wrong is refused before the engine starts, in the same words.
    if (document_.record) {
        const std::vector<SettingProblem> problems = checkSettings(document_.record->values());
        if (!problems.empty())
            return failWith(error, problems.front().message);
    }
    SavedDocument saved(document_.path);
    ConsoleRunView view(output);
    RunControl control(saved, view, results_, alerts_);
    if (resume && !control.canResume())
        return failWith(error, QStringLiteral("there is no stopped run of it to resume (a run "
                                              "stopped, killed or failed part-way is kept for "
                                              "a resume until a run of the document finishes)"));
    control.setEngineLaunch([launch] { return launch; });
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&control, &RunControl::runEnded, &loop, [&] {
        ended = true;
        loop.quit();
    });

    if (resume)
        control.resumeSimulation();
    else
        control.runSimulation();
    if (!control.engineProcess()) {
        if (!control.startRefusal().isEmpty())
            return failWith(error, control.startRefusal());
        QString reason;
        if (RunControl::defaultEnginePath() && !launch.commandLine(QString(), {}, &reason))
            return failWith(error, reason);
        return failWith(error, QStringLiteral("Couldn't find Tarnel beside sorvane-batch."));
    }
    if (!ended)
        loop.exec();
    view.finishLine();
    if (const int signal = TerminationSignals::received())
        return failWith(error, QStringLiteral("the run was stopped by a signal (%1)")
                                   .arg(QString::fromLocal8Bit(::strsignal(signal))));
    if (control.lastOutcome() != RunControl::Outcome::Finished)
        return failWith(error, control.closingLine());

    // Kept where export and plot look for the document's last run.
    QString why;
    const std::optional<QString> lastRun = RunFolder::lastRunPath(document_.path, &why);
    if (!lastRun || !results_.run()->folder->publishAs(*lastRun, &why))
        logLine(QStringLiteral("The run is not kept as the document's last: %1").arg(why));
    return true;
}

namespace {

// The first path from below `folder` down to `path` that is a symbolic link.
std::optional<QString> linkBelow(const QString& folder, const QString& path) {
    const QString below = QDir(folder).relativeFilePath(path);
    QString walked = folder;
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked = QDir(walked).filePath(part);
        struct stat status {};
        if (::lstat(QFile::encodeName(walked).constData(), &status) == 0 && S_ISLNK(status.st_mode))
            return walked;
    }
    return std::nullopt;
}

} // namespace

bool BatchResults::readExistingResults(QString* error) {
    alerts_.hold();
    const bool read = readHeld(error);
    if (read)
        alerts_.release();
    else
        alerts_.discard();
    return read;
}

bool BatchResults::readHeld(QString* error) {
    QString why;
    const std::optional<QString> lastRun = RunFolder::lastRunPath(document_.path, &why);
    if (!lastRun)
        return failWith(error, why);
    auto run = std::make_shared<LaunchedRun>();
    run->documentPath = document_.path;
    run->record = document_.record;
    // The document outlives its results; the tree is borrowed, not owned.
    run->tree = std::shared_ptr<const ModelTree>(std::shared_ptr<void>(), &document_.tree);
    run->folder = RunFolder::existing(*lastRun);
    // Asked first, so that a document never run gets one plain line rather than the alert too.
    if (!QFileInfo::exists(run->resultsPath()))
        return failWith(error, QStringLiteral("no results of an earlier run at %1; run the "
                                              "document first")
                                   .arg(run->resultsPath()));
    // Everything below the last-run folder was made by a run: a link there was put by someone
    // else, and is not followed.
    if (const auto link = linkBelow(*lastRun, run->resultsPath()))
        return failWith(error, QStringLiteral("%1 in the last run's folder is a symbolic link, "
                                              "which a run never makes; run the document again")
                                   .arg(*link));
    // Rows made with other settings would read as rows of these: refused, naming the change.
    // The folder is checked first, so nothing is read from one open to others.
    if (!run->folder->checkResultsDirectory(error))
        return false;
    if (const auto stale = StaleRunCheck::reason(*lastRun, document_.path, *document_.record))
        return failWith(error, *stale + QStringLiteral(": run the document again"));
    if (!results_.readRun(run, error)) {
        if (error)
            *error += QStringLiteral("; run the document again");
        return false;
    }
    return true;
}

} // namespace sorvane
