#include "run/OstraClient.h"

#include "common/Log.h"
#include "common/PrivateDirectory.h"
#include "document/ModelPaths.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

namespace sorvane {
namespace {

OstraSendResult failed(const QString& why) {
    return {OstraSendStatus::Failed, why};
}

// The acknowledgement, once a whole frame has arrived; nothing while it is incomplete.
std::optional<QJsonObject> takeReply(const QByteArray& buffer, QString* error) {
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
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
    const auto directory = PrivateDirectory::path(error);
    if (!directory)
        return std::nullopt;
    return *directory + QLatin1Char('/') + serverName();
}

QStringList OstraClient::importWavesPaths(const SettingsRecord& record, const QString& resultsPath,
                                          const QString& documentPath) {
    const auto dimensions = pairFromText(record.text(QStringLiteral("dimensions")));
    if (dimensions.first == 1.0f && dimensions.second == 1.0f)
        return {resultsPath};
    QStringList paths;
    for (const QVariant& output : record.rows(QStringLiteral("outputs")))
        paths.append(resolveModelPath(output.toMap().value(QStringLiteral("outputPath")).toString(),
                                      documentPath));
    return paths;
}

OstraClient::OstraClient() : OstraClient(serverPath().value_or(QString())) {}

OstraClient::OstraClient(QString serverPath) : OstraClient(std::move(serverPath), Timeouts{}) {}

OstraClient::OstraClient(QString serverPath, Timeouts timeouts)
    : serverPath_(std::move(serverPath)), timeouts_(timeouts) {}

QByteArray OstraClient::importWavesFrame(const QStringList& paths) {
    const QJsonObject message{{QStringLiteral("operation"), operationName()},
                              {QStringLiteral("paths"), QJsonArray::fromStringList(paths)}};
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

OstraSendResult OstraClient::saveToOstra(const SettingsRecord& record, AlertPresenter& alerts,
                                         const QString& resultsPath,
                                         const QString& documentPath) const {
    const OstraSendResult result =
        serverPath_.isEmpty()
            ? OstraSendResult{OstraSendStatus::NoServer, QStringLiteral("no private directory")}
            : importWaves(importWavesPaths(record, resultsPath, documentPath));
    if (result.status == OstraSendStatus::NoServer) {
        alerts.present({QStringLiteral("Could not open communication with Ostra."),
                        QStringLiteral("Please start Ostra if it is not already running."),
                        {},
                        AlertModality::Sheet});
    } else if (result.status == OstraSendStatus::Failed) {
        logLine(QStringLiteral("Error: %1.").arg(result.error));
        alerts.present({QStringLiteral("Could not send the results to Ostra."),
                        result.error + QLatin1Char('.'),
                        {},
                        AlertModality::Sheet});
    }
    return result;
}

OstraSendResult OstraClient::importWaves(const QStringList& paths) const {
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (!socket.waitForConnected(timeouts_.connectMs))
        return {OstraSendStatus::NoServer, socket.errorString()};
    return send(socket, paths);
}

OstraSendResult OstraClient::send(QLocalSocket& socket, const QStringList& paths) const {
    const QByteArray frame = importWavesFrame(paths);
    if (frame.size() - 4 > qsizetype(maximumFrameBytes))
        return failed(QStringLiteral("The list of files is too long to send to Ostra"));
    if (socket.write(frame) != frame.size())
        return failed(QStringLiteral("Ostra closed the connection: %1").arg(socket.errorString()));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeouts_.writeMs))
            return failed(
                QStringLiteral("Ostra did not take the message: %1").arg(socket.errorString()));
    }

    // Only the acknowledgement tells that Ostra read the whole message: a server that goes away
    // mid-message may leave our bytes in the socket buffer and the write looking successful.
    QDeadlineTimer deadline(timeouts_.acknowledgeMs);
    QByteArray buffer;
    for (;;) {
        buffer += socket.readAll();
        QString error;
        if (const auto reply = takeReply(buffer, &error)) {
            if (!error.isEmpty())
                return failed(error);
            if (reply->value(QStringLiteral("status")).toString() == QLatin1String("ok"))
                return {OstraSendStatus::Sent, {}};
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
