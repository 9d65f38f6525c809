#include "batch/HeldReports.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace sorvane {
namespace {

// The log is process-wide, and so is the one holder of its lines.
QMutex heldLogMutex;
QStringList* heldLog = nullptr;
QtMessageHandler previousHandler = nullptr;

void holdingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const QMutexLocker lock(&heldLogMutex);
        if (heldLog && (type == QtInfoMsg || type == QtDebugMsg)) {
            heldLog->append(message);
            return;
        }
    }
    // Warnings and worse are never held.
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

HeldReports::~HeldReports() {
    if (holding_)
        stopHolding();
}

int HeldReports::present(const AlertRequest& request) {
    if (!holding_)
        return target_.present(request);
    alerts_.push_back(request);
    return 0;
}

void HeldReports::hold() {
    if (holding_)
        return;
    holding_ = true;
    const QMutexLocker lock(&heldLogMutex);
    heldLog = &logLines_;
    previousHandler = qInstallMessageHandler(holdingHandler);
}

void HeldReports::stopHolding() {
    holding_ = false;
    const QMutexLocker lock(&heldLogMutex);
    heldLog = nullptr;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

void HeldReports::release() {
    if (!holding_)
        return;
    stopHolding();
    for (const QString& line : std::as_const(logLines_))
        qInfo().noquote() << line;
    for (const AlertRequest& request : alerts_)
        target_.present(request);
    discard();
}

void HeldReports::discard() {
    if (holding_)
        stopHolding();
    alerts_.clear();
    logLines_.clear();
}

} // namespace sorvane
