/*
 * Hands a list of result files to Ostra over a local socket, blocking the calling thread until an
 * answer, a failure or a timeout. The public send() derives the paths from a settings record and
 * passes them to handOver(), which calls importWaves() and turns a failure into a message for the
 * user. importWaves() tries the server paths in order and runs one exchange on the first that
 * connects: a length-prefixed JSON frame out, one reply frame back. The status separates NoServer,
 * where no connection was made, from Failed, where one was.
 */
#include "run/OstraClient.h"

#include "common/Log.h"
#include "common/OstraSocketPath.h"
#include "common/PrivateDirectory.h"
#include "document/ModelPaths.h"
#include "document/SettingKeys.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

namespace sorvane {
namespace {

OstraSendResult outcome(OstraSendStatus status, const QString& why = {}) {
    OstraSendResult result;
    result.status = status;
    result.error = why;
    return result;
}

OstraSendResult failed(const QString& why) {
    return outcome(OstraSendStatus::Failed, why);
}

// The acknowledgement, once a whole frame has arrived; nothing while it is incomplete.
std::optional<QJsonObject> takeReply(const QByteArray& buffer, QString* error) {
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Checked before waiting for the body, so an oversized length is refused as soon as its four
    // bytes are in. The empty object returned with error set tells send() to stop, where nullopt
    // would mean keep reading.
    if (length > OstraClient::maximumFrameBytes) {
        *error = QStringLiteral("Ostra sent a reply of %1 bytes, more than allowed.").arg(length);
        return QJsonObject();
    }
    if (buffer.size() - 4 < qsizetype(length))
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument reply = QJsonDocument::fromJson(buffer.mid(4, length), &parseError);
    if (parseError.error != QJsonParseError::NoError || !reply.isObject()) {
        *error = QStringLiteral("Ostra sent a reply that could not be read.");
        return QJsonObject();
    }
    return reply.object();
}

} // namespace

std::optional<QString> OstraClient::serverPath(QString* error) {
    return OstraSocketPath::path(error);
}

QStringList OstraClient::importWavesPaths(const SettingsRecord& record, const QString& resultsPath,
                                          const QString& documentPath) {
    const auto dimensions = pairFromText(record.text(SettingKeys::dimensions));
    if (dimensions.first == 1.0f && dimensions.second == 1.0f)
        return {resultsPath};
    QStringList paths;
    // Each row adds an entry, even one whose path is missing, so the list matches the rows one for
    // one.
    for (const QVariant& output : record.rows(SettingKeys::outputs))
        paths.append(resolveModelPath(output.toMap().value(SettingKeys::outputPath).toString(),
                                      documentPath));
    return paths;
}

OstraClient::OstraClient() {
    // This constructor alone can fill pathError_, which handOver() uses to tell "no place for a
    // socket" from a list that was simply given empty.
    serverPaths_ = OstraSocketPath::candidates(&pathError_);
}

OstraClient::OstraClient(QString serverPath) : OstraClient(std::move(serverPath), Timeouts{}) {}

// An empty path becomes an empty list rather than a list holding one empty name, so importWaves()
// makes no connection attempt with it.
OstraClient::OstraClient(QString serverPath, Timeouts timeouts)
    : OstraClient(serverPath.isEmpty() ? QStringList() : QStringList{std::move(serverPath)},
                  timeouts) {}

OstraClient::OstraClient(QStringList serverPaths, Timeouts timeouts)
    : serverPaths_(std::move(serverPaths)), timeouts_(timeouts) {}

QByteArray OstraClient::importWavesFrame(const QStringList& paths, const QString& document) {
    QJsonObject message{{QStringLiteral("operation"), operationName()},
                        {QStringLiteral("paths"), QJsonArray::fromStringList(paths)}};
    if (!document.isEmpty())
        message.insert(QStringLiteral("document"), document);
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray frame(4, Qt::Uninitialized);
    // The prefix counts the body without itself: a body of 300 bytes is preceded by 00 00 01 2C.
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

OstraSendResult OstraClient::send(const SettingsRecord& record, AlertPresenter& alerts,
                                  bool offerToStart) const {
    return handOver(importWavesPaths(record, PrivateDirectory::resultsPath().value_or(QString())),
                    alerts, offerToStart);
}

OstraSendResult OstraClient::handOver(const QStringList& paths, AlertPresenter& alerts,
                                      bool offerToStart) const {
    if (serverPaths_.isEmpty() && !pathError_.isEmpty()) {
        // No place for the socket at all: starting Ostra would not help, so say why instead.
        alerts.present({QStringLiteral("Could not open communication with Ostra."),
                        pathError_,
                        {},
                        AlertModality::Sheet});
        OstraSendResult refused = outcome(OstraSendStatus::NoServer, pathError_);
        refused.paths = paths;
        return refused;
    }
    OstraSendResult result = serverPaths_.isEmpty()
                                 ? outcome(OstraSendStatus::NoServer, QStringLiteral("no socket"))
                                 : importWaves(paths);
    result.paths = paths;
    // With no server path to wait on, the start button is withheld even when the caller asked for
    // it.
    offerToStart = offerToStart && !serverPaths_.isEmpty();
    if (result.status == OstraSendStatus::NoServer) {
        const QStringList buttons =
            offerToStart ? QStringList{QStringLiteral("OK"), startOstraButton()} : QStringList{};
        const int pressed =
            alerts.present({QStringLiteral("Could not open communication with Ostra."),
                            QStringLiteral("Please start Ostra if it is not already running."),
                            buttons, AlertModality::Sheet});
        // 1 is the index of the start button in the list above. Testing offerToStart as well keeps
        // the result false when that button was not shown.
        result.startOstraChosen = offerToStart && pressed == 1;
    } else if (result.status == OstraSendStatus::Failed) {
        logLine(QStringLiteral("Error: %1.").arg(result.error));
        alerts.present({QStringLiteral("Could not send the results to Ostra."),
                        result.error.endsWith(QLatin1Char('.')) ? result.error
                                                                : result.error + QLatin1Char('.'),
                        {},
                        AlertModality::Sheet});
    }
    return result;
}

OstraSendResult OstraClient::importWaves(const QStringList& paths) const {
    // This stands when the list is empty; otherwise the reason returned is that of the last place
    // tried.
    OstraSendResult result = outcome(OstraSendStatus::NoServer, QStringLiteral("no socket"));
    // A place where nothing listens refuses at once, so trying the next costs next to nothing.
    for (const QString& serverPath : serverPaths_) {
        QLocalSocket socket;
        socket.connectToServer(serverPath);
        if (!socket.waitForConnected(timeouts_.connectMs)) {
            result = outcome(OstraSendStatus::NoServer, socket.errorString());
            continue;
        }
        // Once connected, the outcome is final: a failed exchange is not repeated at the next
        // place, since Ostra may already have acted on the message.
        return send(socket, paths);
    }
    return result;
}

OstraSendResult OstraClient::send(QLocalSocket& socket, const QStringList& paths) const {
    const QByteArray frame = importWavesFrame(paths, documentPath_);
    // The limit applies to the body, so the four prefix bytes are taken off first.
    if (frame.size() - 4 > qsizetype(maximumFrameBytes))
        return failed(QStringLiteral("The list of files is too long to send to Ostra"));
    if (socket.write(frame) != frame.size())
        return failed(QStringLiteral("Ostra closed the connection: %1").arg(socket.errorString()));
    // write() may only have queued the bytes. The timeout applies to each wait, not to the whole
    // message, so a slow reader that keeps making progress is not cut off.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeouts_.writeMs))
            return failed(
                QStringLiteral("Ostra did not take the message: %1").arg(socket.errorString()));
    }

    // Only the acknowledgement tells that Ostra read the whole message: a server that goes away
    // mid-message may leave our bytes in the socket buffer and the write looking successful.
    QDeadlineTimer deadline(timeouts_.acknowledgeMs);
    QByteArray buffer;
    // The order within a round matters: bytes are read and tried as a reply before the connection
    // and the deadline are looked at, so a reply that arrives just before Ostra closes, or just as
    // time runs out, still counts. The buffer is kept between rounds because a reply may come in
    // several pieces.
    for (;;) {
        buffer += socket.readAll();
        QString error;
        if (const auto reply = takeReply(buffer, &error)) {
            if (!error.isEmpty())
                return failed(error);
            if (reply->value(QStringLiteral("status")).toString() == QLatin1String("ok")) {
                OstraSendResult sent = outcome(OstraSendStatus::Sent);
                // A reply without "imported" gives an empty array here, so the send still counts
                // as Sent, with no paths listed.
                for (const QJsonValue& file : reply->value(QStringLiteral("imported")).toArray())
                    sent.imported << file.toObject().value(QStringLiteral("path")).toString();
                return sent;
            }
            const QString message = reply->value(QStringLiteral("message")).toString();
            return failed(message.isEmpty()
                              ? QStringLiteral("Ostra refused the files")
                              : QStringLiteral("Ostra refused the files: %1").arg(message));
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            return failed(QStringLiteral("Ostra closed the connection before acknowledging"));
        if (deadline.hasExpired())
            return failed(QStringLiteral("Ostra did not acknowledge the message in time"));
        // A false return (closed or timed out) is sorted out at the top of the next round.
        socket.waitForReadyRead(int(deadline.remainingTime()));
    }
}

} // namespace sorvane
