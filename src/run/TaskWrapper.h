#pragma once

#include "run/OutputDecoder.h"
#include "run/TaskWrapperController.h"

#include <QMap>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <optional>
#include <sys/types.h>

namespace sorvane {

// Runs one program as a child process with standard output and standard error merged, relays
// every piece of output to its controller as text, and reports the end of the run. The program is
// started from its path with an argument list, never through a shell. Main thread only; the
// owner must not destroy the runner from inside one of its callbacks.
class TaskWrapper : public QObject {
    Q_OBJECT
public:
    // How long a stopped child is given to exit after SIGTERM before it is killed.
    static constexpr int terminateGraceMs = 500;

    // arguments[0] is the program's path, the rest its arguments. The controller is not owned.
    TaskWrapper(TaskWrapperController* controller, QStringList arguments,
                QObject* parent = nullptr);
    ~TaskWrapper() override;

    TaskWrapper(const TaskWrapper&) = delete;
    TaskWrapper& operator=(const TaskWrapper&) = delete;

    // Tells the controller processStarted, then launches the child. Called once per runner.
    void startProcess();
    // Terminates the child (killing it after the grace period), relays the output it had
    // written, reports processFinished and forgets the controller. Safe to call again: a stopped
    // runner calls nothing, unless the controller's processFinished failed the last time.
    void stopProcess();
    // No later event, stopProcess and destruction included, calls the former controller.
    void clearController() { controller_ = nullptr; }

    // The child's temporary directory (its TMPDIR), set before startProcess; by default the
    // parent's.
    void setTemporaryDirectory(const QString& path) { temporaryDirectory_ = path; }
    const QString& temporaryDirectory() const { return temporaryDirectory_; }
    // A setting added to the child's environment (TARNEL_RESUME), set before startProcess.
    void setEnvironmentValue(const QString& name, const QString& value) {
        extraEnvironment_.insert(name, value);
    }

    bool isRunning() const;
    const QStringList& arguments() const { return arguments_; }
    // Once the child has ended: whether it exited by itself with status 0; otherwise why not,
    // in a few words ("the engine exited with status 1", "the engine was ended by a signal").
    bool exitedCleanly() const;
    QString exitDescription() const;

private:
    void getData();
    void outputEnded();
    void launchFailed();
    void stopListening();
    void relay(const QString& text);
    void relayPending();
    void signalGroup(int signal);
    void forgetGroup();
    void finish(ProcessOutcome outcome);

    std::unique_ptr<QProcess> task_;
    TaskWrapperController* controller_;
    QStringList arguments_;
    QString temporaryDirectory_;
    QMap<QString, QString> extraEnvironment_;
    OutputDecoder decoder_;
    std::optional<ProcessOutcome> outcome_; // set once the child has been stopped
    bool stopping_ = false;
    pid_t group_ = 0; // the child's process group while it runs
};

} // namespace sorvane
