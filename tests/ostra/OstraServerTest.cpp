#include "ostra/OstraServer.h"
#include "ostra/FrameReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sorvane::ostra;

namespace {

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString serverPath() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/server test");
}

// A server in this thread, so its limits can be small; the clients never block.
class OstraServerTest : public ::testing::Test {
protected:
    void serve(OstraServer::Limits limits) {
        server = std::make_unique<OstraServer>(
            [this](const QJsonObject&) {
                ++answered;
                return QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}};
            },
            limits);
        QString error;
        ASSERT_TRUE(server->listen(serverPath(), &error)) << error.toStdString();
    }
    std::unique_ptr<QLocalSocket> connectClient() {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(serverPath());
        return socket;
    }
    static bool closed(const QLocalSocket& socket) {
        return socket.state() == QLocalSocket::UnconnectedState;
    }
    static bool connected(const QLocalSocket& socket) {
        return socket.state() == QLocalSocket::ConnectedState;
    }
    void expectServing() {
        auto client = connectClient();
        client->write(FrameReader::frame({{QStringLiteral("operation"), QStringLiteral("x")}}));
        FrameReader reply;
        EXPECT_TRUE(spinUntil([&] {
            return reply.readFrom(*client) == FrameReader::State::Complete || closed(*client);
        }));
        reply.readFrom(*client);
        EXPECT_EQ(reply.state(), FrameReader::State::Complete);
        EXPECT_EQ(reply.message().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    }

    int answered = 0;
    std::unique_ptr<OstraServer> server;
};

TEST_F(OstraServerTest, AConnectionBeyondTheLimitIsClosedAtOnce) {
    serve({2, 600000});
    auto first = connectClient();
    auto second = connectClient();
    ASSERT_TRUE(spinUntil([&] { return connected(*first) && connected(*second); }));
    QCoreApplication::processEvents(); // the server takes both
    auto third = connectClient();
    EXPECT_TRUE(spinUntil([&] { return closed(*third); }));
    EXPECT_TRUE(connected(*first));
    EXPECT_TRUE(connected(*second));
}

TEST_F(OstraServerTest, AStalledConnectionIsClosedAndServingGoesOn) {
    serve({16, 300});
    auto idle = connectClient();
    auto half = connectClient();
    half->write(QByteArray("\0\0\0\x10{\"op", 8));
    EXPECT_TRUE(spinUntil([&] { return closed(*idle) && closed(*half); }));
    expectServing();
    EXPECT_EQ(answered, 1);
}

TEST_F(OstraServerTest, ASecondServerOnTheSamePathIsRefused) {
    serve({});
    OstraServer other([](const QJsonObject&) { return QJsonObject(); });
    QString error;
    // The kernel accepts the probe's connection although this thread is busy.
    EXPECT_FALSE(other.listen(serverPath(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Another Ostra is already running")));
    expectServing();
}

} // namespace
