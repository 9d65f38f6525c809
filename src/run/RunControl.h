#pragma once

#include "common/Alerts.h"
#include "run/EngineLaunch.h"
#include "run/TaskWrapperController.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class RunDocument;
class RunResultSteps;
class RunView;
class TaskWrapper;

// Runs one simulation at a time for one document: offers to save, finds the engine, launches it
// with the saved document's path, shows its output, and builds the results when the output ends.
// It is the runner's controller. Everything happens on the main thread.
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

    // The Run command: asks about unsaved changes, then starts a run.
    void runSimulation();
    // The start/stop button, after its click: on starts a run, off aborts the one in progress.
    void simulationStartOrAbort();
    void abortSimulation();
    // The end of a save that runSimulation started; the run goes on whatever the outcome.
    void didSave(bool saved);
    void checkForDirtyModelDocument();
    // Finds the engine and launches it.
    void doRun();

    void processStarted() override;
    void appendOutput(const QString& output) override;
    void processFinished(ProcessOutcome outcome) override;

    // The runner of the latest run, kept after its end until the next run; null before the first.
    TaskWrapper* searchTask() const { return searchTask_.get(); }
    bool isAborted() const { return isAborted_; }
    // Whether an engine is running now.
    bool isRunning() const;

    static QString unsavedChangesMessage() {
        return QStringLiteral("The Sorvane Document has unsaved changes.");
    }
    static QString unsavedChangesQuestion() {
        return QStringLiteral("Save before running simulation?");
    }
    static QStringList unsavedChangesButtons() {
        return {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")};
    }
    static QString processingOutputText() { return QStringLiteral("Processing output\u2026"); }
    static QString abortedText() { return QStringLiteral("Aborted"); }

signals:
    // A run has ended, with or without results; what the commands' availability reads may have
    // changed.
    void runEnded();
    // New results were built.
    void resultsBuilt();

private:
    void buildResults();
    void resultsNotRead(const QString& reason);
    void endRun();

    RunDocument& document_;
    RunView& view_;
    RunResultSteps& results_;
    AlertPresenter& alerts_;
    EngineLocator locateEngine_;
    LaunchProvider engineLaunch_;
    std::unique_ptr<TaskWrapper> searchTask_;
    bool isAborted_ = false;
};

} // namespace sorvane
