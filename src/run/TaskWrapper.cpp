#include "run/TaskWrapper.h"

#include "common/Log.h"
#include "run/EngineProcessGroups.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <csignal>
#include <exception>
#include <sys/prctl.h>
#include <unistd.h>

namespace sorvane {

TaskWrapper::TaskWrapper(TaskWrapperController* controller, QStringList arguments, QObject* parent)
    : QObject(parent), controller_(controller), arguments_(std::move(arguments)) {}

TaskWrapper::~TaskWrapper() {
    stopProcess();
}

bool TaskWrapper::isRunning() const {
    return task_ && task_->state() != QProcess::NotRunning;
}

void TaskWrapper::startProcess() {
    if (task_)
        return; // a runner is launched once
    if (controller_)
        controller_->processStarted();

    task_ = std::make_unique<QProcess>();
    task_->setProcessChannelMode(QProcess::MergedChannels);
    // A relative name is taken from the working directory, never looked up on PATH.
    task_->setProgram(QFileInfo(arguments_.value(0)).absoluteFilePath());
    task_->setArguments(arguments_.mid(1));
    if (!temporaryDirectory_.isEmpty() || !extraEnvironment_.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!temporaryDirectory_.isEmpty())
            environment.insert(QStringLiteral("TMPDIR"), temporaryDirectory_);
        for (auto setting = extraEnvironment_.cbegin(); setting != extraEnvironment_.cend();
             ++setting)
            environment.insert(setting.key(), setting.value());
        task_->setProcessEnvironment(environment);
    }
    // The child leads its own process group, which this process signals as a whole, and is sent
    // SIGTERM when this process ends, however it ends; a parent that died before the request was
    // made is seen by the child's new parent id.
    const pid_t parent = ::getpid();
    task_->setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
    });
    connect(task_.get(), &QProcess::started, this, [this] {
        group_ = static_cast<pid_t>(task_->processId());
        EngineProcessGroups::add(group_);
    });
    connect(task_.get(), &QProcess::readyReadStandardOutput, this, &TaskWrapper::getData);
    connect(task_.get(), &QProcess::finished, this, &TaskWrapper::outputEnded);
    connect(task_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            launchFailed();
    });
    if (arguments_.isEmpty() || arguments_.first().isEmpty()) {
        // Nothing to launch; reported like any other launch that fails.
        stopListening();
        outcome_ = ProcessOutcome::FailedToStart;
        logLine(QStringLiteral("Could not start the program: no program was given."));
        relay(QStringLiteral("Could not start the program: no program was given.\n"));
        finish(*outcome_);
        return;
    }
    task_->start(QIODevice::ReadOnly);
}

bool TaskWrapper::exitedCleanly() const {
    return task_ && task_->state() == QProcess::NotRunning &&
           task_->error() != QProcess::FailedToStart &&
           task_->exitStatus() == QProcess::NormalExit && task_->exitCode() == 0;
}

QString TaskWrapper::exitDescription() const {
    if (!task_ || task_->error() == QProcess::FailedToStart)
        return tr("the engine could not be started");
    if (task_->exitStatus() == QProcess::CrashExit)
        return tr("the engine was ended by a signal");
    return tr("the engine exited with status %1").arg(task_->exitCode());
}

void TaskWrapper::getData() {
    if (!task_)
        return;
    relay(decoder_.decode(task_->readAllStandardOutput()));
}

void TaskWrapper::outputEnded() {
    stopProcess();
}

void TaskWrapper::launchFailed() {
    stopProcess();
}

void TaskWrapper::stopListening() {
    if (task_)
        disconnect(task_.get(), nullptr, this, nullptr);
}

void TaskWrapper::stopProcess() {
    if (stopping_)
        return;
    stopping_ = true;
    // From here on no signal of the child reaches the runner, so nothing below is re-entered
    // from the waits and no read that completes later produces a callback.
    stopListening();

    if (task_ && !outcome_) {
        // Terminate first and drain afterwards, so stopping never waits on a silent child.
        if (task_->state() == QProcess::Starting)
            task_->waitForStarted(terminateGraceMs);
        if (task_->state() == QProcess::Running) {
            // The child alone is asked first, so it ends its own way; past the grace period its
            // whole group is killed.
            task_->terminate();
            if (!task_->waitForFinished(terminateGraceMs)) {
                signalGroup(SIGKILL);
                task_->waitForFinished(terminateGraceMs);
            }
        }
        forgetGroup();
        relayPending();
        outcome_ = ProcessOutcome::Ran;
        if (task_->error() == QProcess::FailedToStart) {
            outcome_ = ProcessOutcome::FailedToStart;
            const QString reason = QStringLiteral("Could not start %1: %2\n")
                                       .arg(arguments_.value(0), task_->errorString());
            logLine(reason.trimmed());
            relay(reason);
        }
    }
    finish(outcome_.value_or(ProcessOutcome::Ran));
    stopping_ = false;
}

void TaskWrapper::signalGroup(int signal) {
    // While the child is not reaped its id still names its group.
    const pid_t group = group_ > 0 ? group_ : static_cast<pid_t>(task_->processId());
    if (group > 0 && ::kill(-group, signal) == 0)
        return;
    if (signal == SIGKILL)
        task_->kill();
    else
        task_->terminate();
}

void TaskWrapper::forgetGroup() {
    // Whatever the child left running in its group goes with it; a group with members left
    // keeps its id, so nothing else is reached.
    if (group_ > 0)
        ::kill(-group_, SIGKILL);
    EngineProcessGroups::remove(group_);
    group_ = 0;
}

void TaskWrapper::relayPending() {
    for (;;) {
        const QByteArray bytes = task_->readAllStandardOutput();
        if (bytes.isEmpty())
            break;
        relay(decoder_.decode(bytes));
    }
    relay(decoder_.finish());
}

void TaskWrapper::relay(const QString& text) {
    if (controller_ && !text.isEmpty())
        controller_->appendOutput(text);
}

void TaskWrapper::finish(ProcessOutcome outcome) {
    TaskWrapperController* controller = controller_;
    if (!controller)
        return;
    // An error from the controller must not cross the event loop. The controller is kept, so the
    // next stopProcess (an abort, or the runner's destruction) reports the end again.
    try {
        controller->processFinished(outcome);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("Error: %1.").arg(QString::fromLocal8Bit(error.what())));
        return;
    } catch (...) {
        logLine(QStringLiteral("Error: unknown error while finishing a run."));
        return;
    }
    controller_ = nullptr;
}

} // namespace sorvane
