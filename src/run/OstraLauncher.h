#pragma once

#include "common/Alerts.h"
#include "run/OstraClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QProgressDialog;
class QWidget;

namespace sorvane {

// The "Start Ostra" button's work: starts the ostra executable found beside the application,
// waits a few seconds at most, with a spinner on the window, until its socket answers, then
// hands the files over. The window stays live meanwhile.
class OstraLauncher : public QObject {
    Q_OBJECT
public:
    explicit OstraLauncher(AlertPresenter& alerts, QObject* parent = nullptr);
    ~OstraLauncher() override;

    static QString executableName() { return QStringLiteral("ostra"); }
    // The ostra beside the application (as the engine is found; never through PATH).
    static std::optional<QString> executable();

    // Arguments Ostra is started with (none for the user; tests ask for --headless).
    void setArguments(QStringList arguments) { arguments_ = std::move(arguments); }
    void setWaitMs(int ms) { waitMs_ = ms; }

    void startAndSend(const QString& program, QStringList paths, QWidget* window);
    bool waiting() const { return poll_.isActive(); }
    qint64 startedProcessId() const { return processId_; }

signals:
    // Once the files were handed over, or it was given up (the user has been told why).
    void finished(const sorvane::OstraSendResult& result);

private:
    void check();
    void giveUp(const QString& why);
    void closeSpinner();

    AlertPresenter& alerts_;
    QStringList arguments_;
    int waitMs_ = 5000;
    QStringList paths_;
    QString serverPath_;
    QTimer poll_;
    QElapsedTimer elapsed_;
    QPointer<QProgressDialog> spinner_;
    qint64 processId_ = 0;
};

} // namespace sorvane
