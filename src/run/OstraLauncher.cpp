/*
 * Starts Ostra as a detached process, then probes its socket from a timer until it answers, the
 * wait runs out or the user cancels. The active timer is what marks a start as in progress, and
 * each way out stops it before finished is emitted, so a slot may begin another start.
 */
#include "run/OstraLauncher.h"

#include "common/Log.h"
#include "run/EngineLocation.h"

#include <QLocalSocket>
#include <QProcess>
#include <QProgressDialog>

namespace sorvane {

OstraLauncher::OstraLauncher(AlertPresenter& alerts, QObject* parent)
    : QObject(parent), alerts_(alerts) {
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &OstraLauncher::check);
}

OstraLauncher::~OstraLauncher() {
    closeSpinner();
}

std::optional<QString> OstraLauncher::executable() {
    return EngineLocation::pathForAuxiliaryExecutable(executableName());
}

void OstraLauncher::startAndSend(const QString& program, QStringList paths, QWidget* window) {
    // A call during a running start is dropped without a finished signal; its paths are not
    // queued.
    if (waiting())
        return;
    QString error;
    const auto server = OstraClient::serverPath(&error);
    if (!server) {
        giveUp(error);
        return;
    }
    serverPath_ = *server;
    paths_ = std::move(paths);
    // Ostra is an application of its own: it stays when Sorvane quits.
    if (!QProcess::startDetached(program, arguments_, QString(), &processId_)) {
        giveUp(QStringLiteral("%1 could not be started.").arg(program));
        return;
    }
    logLine(QStringLiteral("Started Ostra (%1, process %2).").arg(program).arg(processId_));
    if (window) {
        // The range 0 to 0 gives a busy indicator, as there is no measurable progress.
        spinner_ = new QProgressDialog(tr("Starting Ostra…"), tr("Cancel"), 0, 0, window);
        spinner_->setWindowModality(Qt::WindowModal);
        spinner_->setMinimumDuration(0);
        // Canceling ends the wait but leaves the Ostra process running.
        connect(spinner_, &QProgressDialog::canceled, this, [this] {
            poll_.stop();
            closeSpinner();
            emit finished(
                {OstraSendStatus::NoServer, QStringLiteral("canceled"), false, paths_, {}});
        });
        spinner_->show();
    }
    elapsed_.start();
    poll_.start();
}

void OstraLauncher::check() {
    QLocalSocket probe;
    probe.connectToServer(serverPath_);
    if (probe.waitForConnected(50)) {
        probe.abort();
        // The timer stops before the files are handed over, so an event loop run by an alert
        // cannot bring check() back in and send them twice.
        poll_.stop();
        closeSpinner();
        emit finished(OstraClient(serverPath_).handOver(paths_, alerts_));
        return;
    }
    if (elapsed_.hasExpired(waitMs_))
        giveUp(QStringLiteral("Ostra did not begin to listen within %1 seconds.")
                   .arg(waitMs_ / 1000.0));
}

void OstraLauncher::giveUp(const QString& why) {
    poll_.stop();
    closeSpinner();
    alerts_.present({QStringLiteral("Could not start Ostra."), why, {}, AlertModality::Sheet});
    emit finished({OstraSendStatus::NoServer, why, false, paths_, {}});
}

void OstraLauncher::closeSpinner() {
    if (spinner_) {
        spinner_->hide();
        // This can run inside the dialog's own canceled signal, where deleting it at once would
        // destroy the sender. The QPointer turns null when the dialog goes.
        spinner_->deleteLater();
    }
}

} // namespace sorvane
