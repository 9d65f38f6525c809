#include "run/RunControl.h"

#include "common/Log.h"
#include "results/FileNotFoundException.h"
#include "run/EngineLocation.h"
#include "run/RunDocument.h"
#include "run/RunResultSteps.h"
#include "run/RunView.h"
#include "run/TaskWrapper.h"

#include <QPointer>

#include <exception>

namespace sorvane {

namespace {
enum UnsavedChangesAnswer { SaveAnswer = 0, CancelAnswer = 1, DontSaveAnswer = 2 };
}

RunControl::RunControl(RunDocument& document, RunView& view, RunResultSteps& results,
                       AlertPresenter& alerts, QObject* parent)
    : QObject(parent), document_(document), view_(view), results_(results), alerts_(alerts) {}

RunControl::~RunControl() {
    if (searchTask_) {
        searchTask_->clearController();
        searchTask_.reset();
    }
}

std::optional<QString> RunControl::defaultEnginePath() {
    return EngineLocation::pathForAuxiliaryExecutable(EngineLocation::engineName());
}

bool RunControl::isRunning() const {
    return searchTask_ && searchTask_->isRunning();
}

void RunControl::runSimulation() {
    if (!document_.isDocumentEdited()) {
        checkForDirtyModelDocument();
        return;
    }
    AlertRequest request;
    request.messageText = unsavedChangesMessage();
    request.informativeText = unsavedChangesQuestion();
    request.buttons = unsavedChangesButtons();
    request.modality = AlertModality::Application;
    switch (alerts_.present(request)) {
    case SaveAnswer: {
        QPointer<RunControl> self(this);
        document_.saveDocumentWithDelegate([self](bool saved) {
            if (self)
                self->didSave(saved);
        });
        break;
    }
    case DontSaveAnswer:
        checkForDirtyModelDocument();
        break;
    default: // Cancel, or the alert closed without an answer
        break;
    }
}

void RunControl::simulationStartOrAbort() {
    if (view_.isStartStopOn())
        runSimulation();
    else
        abortSimulation();
}

void RunControl::abortSimulation() {
    isAborted_ = true;
    if (searchTask_)
        searchTask_->stopProcess();
}

void RunControl::didSave(bool /*saved*/) {
    // A save that failed or was cancelled does not stop the run: the engine reads the file as
    // last saved.
    checkForDirtyModelDocument();
}

void RunControl::checkForDirtyModelDocument() {
    doRun();
}

void RunControl::doRun() {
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
    QString launchError;
    const std::optional<QStringList> arguments =
        (engineLaunch_ ? engineLaunch_() : EngineLaunch())
            .commandLine(*engine, documentPath, &launchError);
    if (!arguments) {
        logLine(QStringLiteral("Couldn't launch Tarnel: ") + launchError);
        AlertRequest request;
        request.messageText = QStringLiteral("Error");
        request.informativeText = launchError;
        request.buttons = {QStringLiteral("OK")};
        request.modality = AlertModality::Sheet;
        alerts_.present(request);
        return;
    }

    isAborted_ = false;
    results_.clearIndependentVariables();
    view_.markPlotForRedisplay();
    view_.setStartStopOn(true);

    // Releasing a runner whose engine still runs finishes that run as an ordinary one, which
    // turns the button off; the button is on again so that it aborts the new run.
    searchTask_.reset();
    view_.setStartStopOn(true);

    searchTask_ = std::make_unique<TaskWrapper>(this, *arguments);
    logLine(QStringLiteral("Starting task."));
    searchTask_->startProcess();
}

void RunControl::processStarted() {
    view_.setStatusText(QString());
    view_.startProgressAnimation();
}

void RunControl::appendOutput(const QString& output) {
    view_.appendStatusText(output);
}

void RunControl::processFinished(ProcessOutcome outcome) {
    if (isAborted_)
        view_.appendStatusText(abortedText());
    else if (outcome == ProcessOutcome::FailedToStart)
        resultsNotRead(tr("the engine could not be started"));
    else {
        view_.appendStatusText(processingOutputText());
        buildResults();
    }
    endRun();
}

void RunControl::buildResults() {
    QString error;
    // Nothing may escape into the runner or the event loop: a missing results file ends this run
    // here, after the reader has told the user.
    try {
        if (!results_.constructIndependentVariables(&error) ||
            !results_.constructDependentVariables(&error) || !results_.getSimulationData(&error)) {
            resultsNotRead(error);
            return;
        }
    } catch (const FileNotFoundException& missing) {
        resultsNotRead(tr("the results file %1 was not found").arg(missing.path()));
        return;
    } catch (const std::exception& failure) {
        resultsNotRead(QString::fromLocal8Bit(failure.what()));
        return;
    }
    emit resultsBuilt();
}

void RunControl::resultsNotRead(const QString& reason) {
    // A half-built set would pair the new run's rows with the previous run's data.
    results_.withdrawResults();
    // Reasons that are whole sentences keep one full stop.
    QString why = reason;
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    const QString line = tr("No results were read: %1.").arg(why);
    logLine(line);
    view_.appendStatusText(QLatin1Char('\n') + line);
}

void RunControl::endRun() {
    view_.stopProgressAnimation();
    view_.setStartStopOn(false);
    view_.markStatusForRedisplay();
    view_.requestUserAttention();
    emit runEnded();
}

} // namespace sorvane
