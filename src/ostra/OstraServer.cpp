#include "ostra/OstraServer.h"

#include "ostra/FrameReader.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <QFile>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::ostra {
namespace {

// The socket's directory admits only this user; the peer's credentials are checked as well, so
// a socket moved or reached some other way still serves no one else.
bool peerIsThisUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    const auto fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace

OstraServer::OstraServer(Answer answer, QObject* parent)
    : OstraServer(std::move(answer), Limits{}, parent) {}

OstraServer::OstraServer(Answer answer, Limits limits, QObject* parent)
    : OstraServer(
          DeferredAnswer([answer = std::move(answer)](const QJsonObject& request, Reply reply) {
              reply(answer(request));
          }),
          limits, parent) {}

OstraServer::OstraServer(DeferredAnswer answer, Limits limits, QObject* parent)
    : QObject(parent), answer_(std::move(answer)), limits_(limits),
      server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &OstraServer::acceptConnections);
}

OstraServer::~OstraServer() = default;

QString OstraServer::path() const {
    return server_->fullServerName();
}

bool OstraServer::listen(const QString& path, QString* error) {
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            *error =
                QStringLiteral("Another Ostra is already running (it listens on %1).").arg(path);
            return false;
        }
    }
    // Only a socket nobody answers on is taken over: a file of that name is someone's file.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISSOCK(status.st_mode)) {
        *error = QStringLiteral("Cannot listen on %1: something that is not a socket is there; "
                                "move it away and start Ostra again.")
                     .arg(path);
        return false;
    }
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        *error = QStringLiteral("Cannot listen on %1: %2").arg(path, server_->errorString());
        return false;
    }
    return true;
}

void OstraServer::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (open_ >= limits_.connections || !peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void OstraServer::serve(QLocalSocket* socket) {
    ++open_;
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    auto reader = std::make_shared<std::unique_ptr<FrameReader>>(std::make_unique<FrameReader>());
    auto* stall = new QTimer(socket);
    stall->setSingleShot(true);
    connect(stall, &QTimer::timeout, socket, drop);
    stall->start(limits_.stalledMs);
    // While a request waits for its answer the next one stays unread.
    auto busy = std::make_shared<bool>(false);

    // Each request in turn: one reader a request, the next begun with the bytes after it.
    auto take = std::make_shared<std::function<void()>>();
    *take = [this, socket, reader, stall, drop, busy, next = std::weak_ptr(take)] {
        while (!*busy && socket->state() == QLocalSocket::ConnectedState &&
               socket->bytesAvailable() > 0) {
            switch ((*reader)->readFrom(*socket)) {
            case FrameReader::State::Waiting:
                return;
            case FrameReader::State::Refused:
                drop();
                return;
            case FrameReader::State::Complete:
                break;
            }
            stall->stop();
            *busy = true;
            auto answering = std::make_shared<bool>(true);
            auto replied = std::make_shared<bool>(false);
            const Reply reply = [this, connection = QPointer<QLocalSocket>(socket),
                                 timer = QPointer<QTimer>(stall), reader, busy, answering, replied,
                                 next](const QJsonObject& answer) {
                if (*replied || !connection)
                    return;
                *replied = true;
                QByteArray frame = FrameReader::frame(answer);
                if (frame.size() - 4 > qsizetype(FrameReader::maximumBodyBytes))
                    frame = FrameReader::frame(
                        {{QStringLiteral("status"), QStringLiteral("error")},
                         {QStringLiteral("message"),
                          QStringLiteral("Ostra's reply would be too long to send.")}});
                connection->write(frame);
                *reader = std::make_unique<FrameReader>();
                *busy = false;
                // The next request, or the peer's close, is waited for as long as the first; a
                // peer that never reads its reply is cut off then too.
                if (timer)
                    timer->start(limits_.stalledMs);
                // A later answer takes up the requests that came in the meantime.
                if (!*answering) {
                    if (const auto resume = next.lock())
                        QTimer::singleShot(0, connection, [resume] { (*resume)(); });
                }
            };
            try {
                answer_((*reader)->message(), reply);
            } catch (const std::exception& failure) {
                reply({{QStringLiteral("status"), QStringLiteral("error")},
                       {QStringLiteral("message"), QString::fromLocal8Bit(failure.what())}});
            }
            *answering = false;
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, [take] { (*take)(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes may have arrived before the connections above were made.
    if (socket->bytesAvailable() > 0)
        (*take)();
}

} // namespace sorvane::ostra
