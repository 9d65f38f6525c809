#pragma once

#include "common/Alerts.h"
#include "run/EngineLaunch.h"
#include "run/EngineProgress.h"
#include "run/RunState.h"
#include "run/TaskWrapperController.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

struct LaunchedRun;
class RunFolder;
class RunDocument;
class RunResultSteps;
class RunView;
class StatusLine;
class TaskWrapper;

// Runs one simulation at a time for one document: offers to save, finds the engine, launches it
// on the saved document in a run directory of its own, shows its output and progress, and when
// it has ended well has its results read with the settings it was launched with. It holds the
// run's state (idle, running, finishing) that the commands and the button show, and ends every
// run with one closing line. It is the runner's controller. Everything happens on the main
// thread.
class RunControl : public QObject, public TaskWrapperController {
    Q_OBJECT
public:
    // Gives the engine's full path, or nothing when it cannot be found.
    using EngineLocator = std::function<std::optional<QString>()>;

    // None of the four is owned; all must outlive the run control.
    RunControl(RunDocument& document, RunView& view, RunResultSteps& results,
               AlertPresenter& alerts, QObject* parent = nullptr);
    // Terminates a running engine without any callback into the document.
    ~RunControl() override;

    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // The engine beside the application (the default), or another one for tests.
    void setEngineLocator(EngineLocator locator) { locateEngine_ = std::move(locator); }
    static std::optional<QString> defaultEnginePath();
    // How the engine is started, asked at each run: alone on this machine unless set.
    using LaunchProvider = std::function<EngineLaunch()>;
    void setEngineLaunch(LaunchProvider provider) { engineLaunch_ = std::move(provider); }
    // Where the closing line and the note on an unsaved document go besides the log (not owned).
    void setStatusLine(StatusLine* line) { statusLine_ = line; }
    // Whether the log leaves out most of the lines that only tell how far the engine has come
    // (RunLogThinner), as a window's log does; a console shows every line, as it is by default.
    void setLogThinned(bool thinned) { logThinned_ = thinned; }

    // The Run command: asks about unsaved changes, then starts a run; a run going on is ended
    // quietly first, as stopped.
    void runSimulation();
    // Run when idle, Stop otherwise.
    void runOrStop();
    // The start/stop button, by its state after the press: on starts a run (runSimulation), off
    // stops the run going on (abortSimulation).
    void simulationStartOrAbort(bool buttonOn);
    // The Resume command: goes on with the document's latest stopped run (RunFolder::resumable)
    // where it stopped; when there is none, says so and starts nothing.
    void resumeSimulation();
    // Whether the document has a stopped run to resume.
    bool canResume() const;
    static QString nothingToResumeMessage() {
        return QStringLiteral("There is no stopped run of this document to resume.");
    }
    // Stops the run going on; it ends as stopped, with nothing read.
    void abortSimulation();
    // Launches the saved document (after the unsaved-changes question), `unsavedChangesLeftOut`
    // when the document in the window differs from the file the engine reads.
    void runSavedDocument(bool unsavedChangesLeftOut = false);

    void processStarted() override;
    void appendOutput(const QString& output) override;
    void processFinished(ProcessOutcome outcome) override;

    RunState state() const { return state_; }
    // The runner of the latest run, kept after its end until the next run; null before the first.
    TaskWrapper* engineProcess() const { return searchTask_.get(); }
    // How the latest run ended; nothing before the first end.
    enum class Outcome { Finished, Stopped, Failed };
    std::optional<Outcome> lastOutcome() const { return lastOutcome_; }
    // Why the last Run started no engine (the alert's text); empty when it started one.
    const QString& startRefusal() const { return startRefusal_; }
    const QString& closingLine() const { return closingLine_; }
    // Whether an engine is running now.
    bool isRunning() const;

    static QString unsavedChangesMessage() {
        return QStringLiteral("The Sorvane Document has unsaved changes.");
    }
    static QString unsavedChangesQuestion() {
        return QStringLiteral("Save before running simulation?");
    }
    // Save, Cancel, Don't Save; a document never saved has no saved version to run, so it is
    // offered Save and Cancel only.
    static QStringList unsavedChangesButtons(bool everSaved = true);
    static QString lastSavedNote() {
        return QStringLiteral("This run uses the document as last saved, without the unsaved "
                              "changes.");
    }
    // Beside the closing line in the status bar, when the run left unsaved changes out.
    static QString lastSavedSuffix() {
        return QStringLiteral("run on the document as last saved, without the unsaved changes");
    }
    static QString runFailedMessage() { return QStringLiteral("The simulation run failed."); }
    static QString previousResultsNote() { return QStringLiteral("Previous run"); }
    static QString processingOutputText() { return QStringLiteral("Processing output\u2026"); }

    // "3.2 s"; "1,440".
    static QString secondsText(qint64 milliseconds);
    static QString countText(quint64 count);
    // How long, as the progress bar says it: "4.0 s", "12 min 5 s", "3 h 20 min".
    static QString durationText(qint64 milliseconds);

signals:
    // The run state changed; what the commands show and their availability may have changed.
    void stateChanged(RunState state);
    // A run has ended, with or without results.
    void runEnded();
    // New results were read.
    void resultsBuilt();

private:
    struct ActiveRun;

    void setState(RunState state);
    void showProgress(const EngineProgress& progress);
    // Whole lines of the engine's output: into the log (thinned), the bar and the last words.
    void takeLines(const QStringList& lines);
    void finishWith(Outcome outcome, const QString& closing);
    QString failureReason(const QString& fallback) const;
    void alertFailure(const QString& reason, const QStringList& lines);

    RunDocument& document_;
    RunView& view_;
    RunResultSteps& results_;
    AlertPresenter& alerts_;
    EngineLocator locateEngine_;
    LaunchProvider engineLaunch_;
    StatusLine* statusLine_ = nullptr;
    bool logThinned_ = false;
    std::unique_ptr<TaskWrapper> searchTask_; // the engine process of the latest run
    std::unique_ptr<ActiveRun> active_;
    std::unique_ptr<RunFolder> resumeFolder_; // the stopped run the next launch goes on with
    RunState state_ = RunState::Idle;
    std::optional<Outcome> lastOutcome_;
    QString startRefusal_;
    QString closingLine_;
    bool hasResults_ = false;
    bool atLineStart_ = true; // whether the status view's text ends with a line break
};

} // namespace sorvane
