#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace sorvane::ostra {

// Serves "Ostra Server": every request of a connection, in turn, each answered by `answer` on
// the main thread, so requests are taken one at a time; an answer may come later (once the
// files are read), through the reply it is handed, and the connection's next request waits for
// it. Frames that claim too much, bodies that are not JSON objects, peers of another user, and
// connections that stall or sit idle are closed without a reply; none of them stops the server.
class OstraServer : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<QJsonObject(const QJsonObject& request)>;
    // Sends the reply on the request's connection, if it is still open; once.
    using Reply = std::function<void(const QJsonObject& reply)>;
    using DeferredAnswer = std::function<void(const QJsonObject& request, Reply reply)>;

    struct Limits {
        int connections = 64; // open at once; more are closed at once
        // A connection that sends no whole request in this long is closed: Sorvane sends its
        // request as soon as it is connected, so idle ones never hold the slots for long.
        int stalledMs = 3000;
    };

    OstraServer(Answer answer, QObject* parent = nullptr);
    OstraServer(Answer answer, Limits limits, QObject* parent = nullptr);
    OstraServer(DeferredAnswer answer, Limits limits, QObject* parent = nullptr);
    ~OstraServer() override;

    // Listens at `path`, taking over a socket file left by an Ostra that is gone. False, with a
    // reason, when another Ostra answers there, when something other than a socket is there
    // (never removed), or when the socket cannot be made.
    bool listen(const QString& path, QString* error);
    QString path() const;

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    DeferredAnswer answer_;
    Limits limits_;
    QLocalServer* server_;
    int open_ = 0;
};

} // namespace sorvane::ostra
