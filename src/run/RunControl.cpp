#include "run/RunControl.h"

#include "common/Log.h"
#include "common/NumberText.h"
#include "common/PrivateDirectory.h"
#include "common/StatusLine.h"
#include "run/EngineLocation.h"
#include "run/LaunchedRun.h"
#include "run/RunDocument.h"
#include "run/RunFolder.h"
#include "run/RunLogThinner.h"
#include "run/RunResultSteps.h"
#include "run/RunView.h"
#include "run/TaskWrapper.h"

#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace sorvane {

namespace {

// The run's own steps, for whoever follows a run closely
// (QT_LOGGING_RULES="sorvane.run.debug=true"); not on standard error otherwise, where the batch
// tool's output goes.
Q_LOGGING_CATEGORY(runSteps, "sorvane.run", QtInfoMsg)
enum UnsavedChangesAnswer { SaveAnswer = 0, CancelAnswer = 1, DontSaveAnswer = 2 };

// How many of the engine's last lines an alert shows.
constexpr qsizetype errorLinesShown = 6;

const QString engineErrorPrefix = QStringLiteral("Tarnel: error: ");
} // namespace

// One run from its launch to its end.
struct RunControl::ActiveRun {
    std::shared_ptr<LaunchedRun> launched;
    QElapsedTimer clock;
    OutputLines lines;
    RunLogThinner thinner;
    double fraction = 0.0; // the furthest the bar has gone, so the two kinds of line never
                           // move it back
    QStringList lastLines; // the engine's last lines other than progress
    bool stopped = false;
    bool progressShown = false;
    bool unsavedChangesLeftOut = false;
    // The fraction already done when a resumed run started ("Resumed at run K of N"): the time
    // left is estimated from what this run has done itself.
    double resumedFraction = 0.0;
};

namespace {
std::optional<double> resumedFraction(const QString& line) {
    static const QRegularExpression pattern(
        QStringLiteral("^Resumed at run ([\\d,]+) of ([\\d,]+)$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const double run = match.captured(1).remove(QLatin1Char(',')).toDouble();
    const double runs = match.captured(2).remove(QLatin1Char(',')).toDouble();
    return runs > 0 ? std::optional<double>((run - 1) / runs) : std::nullopt;
}
} // namespace

RunControl::RunControl(RunDocument& document, RunView& view, RunResultSteps& results,
                       AlertPresenter& alerts, QObject* parent)
    : QObject(parent), document_(document), view_(view), results_(results), alerts_(alerts) {}

RunControl::~RunControl() {
    // A run going on as the window goes stays, to be resumed.
    if (active_ && active_->launched && active_->launched->folder)
        active_->launched->folder->keepForResume();
    if (searchTask_) {
        searchTask_->clearController();
        searchTask_.reset();
    }
}

std::optional<QString> RunControl::defaultEnginePath() {
    return EngineLocation::pathForAuxiliaryExecutable(EngineLocation::engineName());
}

QStringList RunControl::unsavedChangesButtons(bool everSaved) {
    if (!everSaved)
        return {QStringLiteral("Save"), QStringLiteral("Cancel")};
    return {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")};
}

QString RunControl::secondsText(qint64 milliseconds) {
    return QStringLiteral("%1 s").arg(double(milliseconds) / 1000.0, 0, 'f', 1);
}

QString RunControl::durationText(qint64 milliseconds) {
    if (milliseconds < 60 * 1000)
        return secondsText(milliseconds);
    const qint64 seconds = (milliseconds + 500) / 1000;
    if (seconds < 3600)
        return tr("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return tr("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

QString RunControl::countText(quint64 count) {
    return QLocale(QLocale::English).toString(count);
}

bool RunControl::isRunning() const {
    return searchTask_ && searchTask_->isRunning();
}

void RunControl::runOrStop() {
    if (state_ == RunState::Idle)
        runSimulation();
    else
        abortSimulation();
}

void RunControl::simulationStartOrAbort(bool buttonOn) {
    if (buttonOn)
        runSimulation();
    else
        abortSimulation();
}

void RunControl::runSimulation() {
    if (!document_.isDocumentEdited()) {
        runSavedDocument();
        return;
    }
    const bool everSaved = !document_.documentPath().isEmpty();
    AlertRequest request;
    request.messageText = unsavedChangesMessage();
    request.informativeText = unsavedChangesQuestion();
    request.buttons = unsavedChangesButtons(everSaved);
    request.modality = AlertModality::Application;
    const int answer = alerts_.present(request);
    if (answer == SaveAnswer) {
        QPointer<RunControl> self(this);
        document_.saveDocument([self, this](bool saved) {
            if (!self)
                return;
            // A document never saved has nothing to run until it is; one with a file runs it as
            // last saved, which the status then says.
            if (saved || !document_.documentPath().isEmpty())
                runSavedDocument(!saved);
        });
    } else if (answer == DontSaveAnswer && everSaved) {
        runSavedDocument(true);
    }
    // Cancel, or the alert closed without an answer: nothing happens.
}

bool RunControl::canResume() const {
    return !document_.documentPath().isEmpty() &&
           RunFolder::resumable(document_.documentPath()) != nullptr;
}

void RunControl::resumeSimulation() {
    const QString documentPath = document_.documentPath();
    std::unique_ptr<RunFolder> folder =
        documentPath.isEmpty() ? nullptr : RunFolder::resumable(documentPath);
    if (!folder) {
        AlertRequest request;
        request.messageText = tr("Nothing to resume");
        request.informativeText = nothingToResumeMessage();
        request.buttons = {QStringLiteral("OK")};
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }
    resumeFolder_ = std::move(folder);
    runSavedDocument();
    resumeFolder_.reset(); // not taken when the launch was refused
}

void RunControl::abortSimulation() {
    if (!active_ || !searchTask_)
        return;
    active_->stopped = true;
    searchTask_->stopProcess();
}

void RunControl::runSavedDocument(bool unsavedChangesLeftOut) {
    startRefusal_.clear(); // the caller says itself that no engine was found
    const std::optional<QString> engine = locateEngine_ ? locateEngine_() : defaultEnginePath();
    if (!engine || engine->isEmpty()) {
        logLine(QStringLiteral("Couldn't find Tarnel"));
        AlertRequest request;
        request.messageText = QStringLiteral("Error");
        request.informativeText = QStringLiteral("Couldn't find Tarnel.");
        request.buttons = {QStringLiteral("OK")};
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }
    const QString documentPath = document_.documentPath();
    if (documentPath.isEmpty())
        return; // nothing saved to run
    QString launchError;
    EngineLaunch launch = engineLaunch_ ? engineLaunch_() : EngineLaunch();
    const bool resuming = resumeFolder_ != nullptr;
    launch.resume = resuming;
    const std::optional<QStringList> arguments =
        launch.commandLine(*engine, documentPath, &launchError);
    if (!arguments) {
        logLine(QStringLiteral("Couldn't launch Tarnel: ") + launchError);
        startRefusal_ = launchError;
        AlertRequest request;
        request.messageText = QStringLiteral("Error");
        request.informativeText = launchError;
        request.buttons = {QStringLiteral("OK")};
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }

    QString error;
    // Each run has a folder among the document's runs, where a run that does not finish stays
    // to be resumed.
    std::unique_ptr<RunFolder> folder =
        resuming ? std::move(resumeFolder_) : RunFolder::createForDocument(documentPath, &error);
    if (!folder) {
        logLine(error);
        startRefusal_ = error;
        AlertRequest request;
        request.messageText = tr("The simulation could not be started.");
        request.informativeText = error;
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }

    auto run = std::make_unique<ActiveRun>();
    QString problem;
    run->launched =
        std::make_shared<LaunchedRun>(LaunchedRun::ofSavedDocument(documentPath, &problem));
    if (!problem.isEmpty())
        logLine(QStringLiteral("Reading %1 for its run: %2").arg(documentPath, problem));
    run->launched->folder = std::move(folder);
    // Outputs that would write over what the run reads are refused before the engine starts.
    if (const auto refusal = run->launched->outputFileProblem()) {
        startRefusal_ = *refusal;
        AlertRequest request;
        request.messageText = tr("The simulation could not be started.");
        request.informativeText = *refusal;
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }

    // A run going on is replaced: it ends as stopped, without an alert and without results.
    if (active_)
        abortSimulation();
    run->clock.start();
    run->unsavedChangesLeftOut = unsavedChangesLeftOut;
    active_ = std::move(run);

    searchTask_.reset();
    searchTask_ = std::make_unique<TaskWrapper>(this, *arguments);
    searchTask_->setTemporaryDirectory(active_->launched->folder->path());
    searchTask_->setEnvironmentValue(QStringLiteral("TARNEL_RESUME"),
                                     resuming ? QStringLiteral("1") : QStringLiteral("0"));
    // For the run's record: how it was launched, the launcher's words included.
    QStringList words;
    for (const QString& word : *arguments)
        words << (word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"')
                                                  : word);
    searchTask_->setEnvironmentValue(QStringLiteral("TARNEL_LAUNCH_COMMAND"),
                                     words.join(QLatin1Char(' ')));
    qCDebug(runSteps, "Starting task.");
    setState(RunState::Running);
    searchTask_->startProcess();
    if (active_ && state_ == RunState::Running) {
        if (unsavedChangesLeftOut)
            view_.appendStatusText(lastSavedNote() + QLatin1Char('\n'));
        if (statusLine_)
            statusLine_->show(unsavedChangesLeftOut ? lastSavedNote() : tr("Running…"));
    }
}

void RunControl::processStarted() {
    atLineStart_ = true;
    view_.setStatusText(QString());
    view_.startProgressAnimation();
}

void RunControl::appendOutput(const QString& output) {
    if (!active_) {
        view_.appendStatusText(output);
        if (!output.isEmpty())
            atLineStart_ = output.endsWith(QLatin1Char('\n'));
        return;
    }
    takeLines(active_->lines.take(output));
}

void RunControl::takeLines(const QStringList& lines) {
    QString logged;
    const qint64 elapsed = active_->clock.elapsed();
    for (const QString& line : lines) {
        if (!logThinned_ || active_->thinner.keep(line, elapsed))
            logged += line + QLatin1Char('\n');
        if (const auto progress = EngineProgress::parse(line)) {
            showProgress(*progress);
            continue;
        }
        if (const auto done = resumedFraction(line))
            active_->resumedFraction = *done;
        if (line.trimmed().isEmpty())
            continue;
        active_->lastLines.append(line);
        if (active_->lastLines.size() > errorLinesShown)
            active_->lastLines.removeFirst();
    }
    if (!logged.isEmpty()) {
        view_.appendStatusText(logged);
        atLineStart_ = true;
    }
}

void RunControl::showProgress(const EngineProgress& progress) {
    const qint64 elapsed = active_->clock.elapsed();
    active_->fraction = std::max(active_->fraction, progress.fraction());
    const double fraction = active_->fraction;
    QString text = tr("%1 \u00b7 %2 elapsed").arg(progress.description(), durationText(elapsed));
    const double doneHere = fraction - active_->resumedFraction;
    if (doneHere > 0.0 && fraction < 1.0)
        text += tr(", about %1 left")
                    .arg(durationText(qint64(double(elapsed) * (1.0 - fraction) / doneHere)));
    active_->progressShown = true;
    view_.showProgress(fraction, text);
}

QString RunControl::failureReason(const QString& fallback) const {
    if (!active_)
        return fallback;
    // The engine's own words, from its last error line.
    for (qsizetype i = active_->lastLines.size() - 1; i >= 0; --i) {
        const QString& line = active_->lastLines[i];
        if (line.startsWith(engineErrorPrefix))
            return line.mid(engineErrorPrefix.size()).trimmed();
    }
    return fallback;
}

void RunControl::alertFailure(const QString& reason, const QStringList& lines) {
    AlertRequest request;
    request.messageText = runFailedMessage();
    // The reason in the alert's text; the engine's last lines, however long, in its details.
    request.informativeText = reason;
    if (!lines.isEmpty())
        request.detailedText =
            tr("The engine's last words:\n%1").arg(lines.join(QLatin1Char('\n')));
    request.modality = AlertModality::Sheet;
    alerts_.present(request);
}

void RunControl::processFinished(ProcessOutcome outcome) {
    if (!active_)
        return;
    // A last line without its break still counts.
    if (const QStringList rest = active_->lines.take(QStringLiteral("\n"));
        !rest.isEmpty() && !(rest.size() == 1 && rest.first().isEmpty()))
        takeLines(rest);
    if (const uint64_t leftOut = active_->thinner.leftOut())
        view_.appendStatusText(leftOut == 1
                                   ? tr("(1 \"Run K of N\" line is left out of this log.)\n")
                                   : tr("(%1 \"Run K of N\" lines are left out of this log.)\n")
                                         .arg(countText(leftOut)));
    setState(RunState::Finishing);
    const QString elapsed = secondsText(active_->clock.elapsed());

    if (active_->stopped) {
        finishWith(Outcome::Stopped, tr("Aborted after %1").arg(elapsed));
        return;
    }
    if (outcome == ProcessOutcome::FailedToStart || !searchTask_ || !searchTask_->exitedCleanly()) {
        const QString reason = failureReason(searchTask_ ? searchTask_->exitDescription()
                                                         : tr("the engine could not be started"));
        logLine(QStringLiteral("The run failed: %1").arg(reason));
        const QStringList lastLines = active_->lastLines;
        // The window is back at rest, its closing line shown, before the alert asks for an OK.
        finishWith(Outcome::Failed, tr("Failed after %1: %2").arg(elapsed, reason));
        alertFailure(reason, lastLines);
        return;
    }
    // Said while the results are read, before the closing line; on a line of its own, as the
    // closing line is, when the engine's output did not end with a line break.
    view_.appendStatusText((atLineStart_ ? QString() : QStringLiteral("\n")) +
                           processingOutputText());
    atLineStart_ = false;
    view_.markStatusForRedisplay();
    QString error;
    if (!results_.readRun(active_->launched, &error)) {
        // Reasons that are whole sentences keep one full stop.
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        logLine(QStringLiteral("No results were read: %1.").arg(error));
        finishWith(Outcome::Failed, tr("Failed after %1: %2").arg(elapsed, error));
        return;
    }
    hasResults_ = true;
    finishWith(Outcome::Finished,
               tr("Finished in %1: %2, %3")
                   .arg(elapsed, countedText(results_.nRowsOfData(), tr("row"), tr("rows")),
                        countedText(results_.outputCount(), tr("output"), tr("outputs"))));
    emit resultsBuilt();
}

void RunControl::finishWith(Outcome outcome, const QString& closing) {
    lastOutcome_ = outcome;
    closingLine_ = closing;
    // A run that did not finish but left a journal stays, to be resumed; one that finished
    // makes the document's stopped runs old.
    if (active_ && active_->launched->folder) {
        const RunFolder& folder = *active_->launched->folder;
        if (outcome == Outcome::Finished)
            RunFolder::removeStoppedRuns(active_->launched->documentPath, folder.path());
        else if (QFileInfo::exists(PrivateDirectory::nominalPathUnder(folder.path()) +
                                   QStringLiteral("/Tarnel.journal")))
            active_->launched->folder->keepForResume();
    }
    if (statusLine_)
        statusLine_->show(active_ && active_->unsavedChangesLeftOut
                              ? QStringLiteral("%1 (%2)").arg(closing, lastSavedSuffix())
                              : closing);
    // A run that did not finish leaves its directory behind it: the results on show, if any,
    // stay those of the run before, and say so.
    active_.reset();
    view_.appendStatusText((atLineStart_ ? QString() : QStringLiteral("\n")) + closing +
                           QLatin1Char('\n'));
    atLineStart_ = true;
    view_.setResultsNote(outcome != Outcome::Finished && hasResults_ ? previousResultsNote()
                                                                     : QString());
    view_.stopProgressAnimation();
    view_.markPlotForRedisplay();
    view_.markStatusForRedisplay();
    view_.requestUserAttention();
    setState(RunState::Idle);
    emit runEnded();
}

void RunControl::setState(RunState state) {
    if (state_ == state)
        return;
    state_ = state;
    view_.showRunState(state);
    emit stateChanged(state);
}

} // namespace sorvane
