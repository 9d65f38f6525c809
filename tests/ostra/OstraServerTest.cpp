/*
 * Runs the socket server in the test's own thread against local clients, checking its connection
 * limit, its stall timeout, its claim to the path and its replies, and then puts requests to the
 * import service directly, without a socket. Server and clients share one event loop, so nothing
 * moves unless the test processes events, which spinUntil does until a condition holds. In the
 * fixture, serve() has to come before connectClient(), because it creates the server and binds the
 * path. The handler it installs counts requests, which lets a test tell messages that were
 * answered from those that were dropped.
 */
#include "ostra/OstraServer.h"
#include "ostra/FrameReader.h"
#include "ostra/ImportQueue.h"
#include "ostra/OstraService.h"
#include "ostra/WaveFile.h"
#include "ostra/WaveStore.h"
#include "support/ServiceAnswer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

#include <functional>
#include <memory>

using namespace sorvane::ostra;

namespace {

using sorvane::test::answerOf;

// The condition is evaluated once more for the return value, so it must bear being called again
// after it has held. On a timeout the result is false rather than a hang.
bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// XDG_RUNTIME_DIR must be set, or the path would land in the root folder. Qt takes a name that
// starts with a slash as a full path.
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
    // A client that never got through is in this state as well, so a refused connection counts as
    // closed.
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
            // Stopping on a close as well makes a refusal fail at once instead of after 30
            // seconds.
            return reply.readFrom(*client) == FrameReader::State::Complete || closed(*client);
        }));
        // One more read takes in anything that arrived just before a close.
        reply.readFrom(*client);
        EXPECT_EQ(reply.state(), FrameReader::State::Complete);
        EXPECT_EQ(reply.message().value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
    }

    // Declared before the server, and so destroyed after it: the handler writes to this counter
    // through the captured fixture.
    int answered = 0;
    std::unique_ptr<OstraServer> server;
};

TEST_F(OstraServerTest, AConnectionBeyondTheLimitIsClosedAtOnce) {
    // Two connections are allowed, and the second limit is large enough that no stall closes a
    // client during the test.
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
    // The prefix announces 16 bytes (0x10) and four follow, so the message stays incomplete. The
    // explicit size of 8 is needed because the literal starts with NUL bytes, where a plain C
    // string would end.
    half->write(QByteArray("\0\0\0\x10{\"op", 8));
    EXPECT_TRUE(spinUntil([&] { return closed(*idle) && closed(*half); }));
    expectServing();
    // The one answer is expectServing's own; neither the silent client nor the half message
    // reached the handler.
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

TEST_F(OstraServerTest, EveryRequestOnAConnectionIsAnswered) {
    serve({});
    auto client = connectClient();
    const QByteArray request =
        FrameReader::frame({{QStringLiteral("operation"), QStringLiteral("x")}});
    // Two at once, then a third after the replies.
    client->write(request + request);
    int replies = 0;
    FrameReader reply;
    const auto readReplies = [&](int wanted) {
        return spinUntil([&] {
            // One wake-up may bring several replies, so the loop reads until no frame completes. A
            // reader holds one message, hence a fresh one after each.
            while (reply.readFrom(*client) == FrameReader::State::Complete) {
                ++replies;
                reply = FrameReader();
            }
            return replies >= wanted || closed(*client);
        });
    };
    ASSERT_TRUE(readReplies(2));
    EXPECT_EQ(replies, 2);
    client->write(request);
    // The count runs on across calls, so waiting for 3 here means one more reply, not three.
    ASSERT_TRUE(readReplies(3));
    EXPECT_EQ(replies, 3);
    EXPECT_EQ(answered, 3);
}

TEST_F(OstraServerTest, AFileWhereTheSocketGoesIsLeftAlone) {
    const QString path = serverPath();
    // The tests share this path, so whatever an earlier one left has to go before a regular file
    // can take its place.
    QFile::remove(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone's notes");
    }
    OstraServer server([](const QJsonObject&) { return QJsonObject(); });
    QString error;
    EXPECT_FALSE(server.listen(path, &error));
    EXPECT_TRUE(error.contains(path) && error.contains("not a socket")) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "someone's notes");
    // Left behind, the file would make listen() fail in the next test on this path.
    file.remove();
}

QJsonObject importRequest(const QStringList& paths) {
    return {{QStringLiteral("operation"), OstraService::operationName()},
            {QStringLiteral("paths"), QJsonArray::fromStringList(paths)}};
}

TEST(OstraServiceLimits, RequestsAndRepliesStayWithinBounds) {
    WaveStore store;
    ImportQueue imports{store, WaveFile::defaultMaximumBytes};
    OstraService service{imports};

    // Too many paths to check while Sorvane waits: refused at once, saying how many.
    const QStringList many(OstraService::maximumPaths + 1, QStringLiteral("/nonexistent/x"));
    // One path over the limit, 10001 in all. The text checked below also pins maximumPaths to
    // 10000.
    const QJsonObject tooMany = answerOf(service, importRequest(many));
    EXPECT_EQ(tooMany.value("status").toString(), "error");
    EXPECT_TRUE(tooMany.value("message").toString().contains("at most 10000"));

    // As many failing long paths as may come: the reply names a few, counts the rest, and fits
    // well within a frame.
    QStringList failing;
    for (int i = 0; i < OstraService::maximumPaths; ++i)
        failing << QStringLiteral("/nonexistent/%1/").arg(i) + QString(2000, 'p');
    const QJsonObject reply = answerOf(service, importRequest(failing));
    const QString message = reply.value("message").toString();
    EXPECT_TRUE(message.startsWith("10000 of the 10000 files could not be imported: "))
        << message.left(200).toStdString();
    // 10000 - 9980 leaves 20 paths named. At a little over 2000 characters each they come to about
    // 40,000, which stays under the 65,536 bytes checked next.
    EXPECT_TRUE(message.contains("and 9980 more")) << message.right(200).toStdString();
    EXPECT_LT(FrameReader::frame(reply).size(), 64 * 1024);

    // A path with a NUL in it is no file, not the file before the NUL.
    QTemporaryDir dir;
    const QString real = dir.filePath("results.txt");
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n2\n");
    }
    // A QString can hold a NUL, but a C path ends there. The file written above exists under the
    // shortened name, so a check that missed the NUL would find and import it.
    const QJsonObject nul = answerOf(service, importRequest({real + QChar(0) + "tail"}));
    EXPECT_EQ(nul.value("status").toString(), "error");
    EXPECT_TRUE(nul.value("message").toString().contains("NUL"));
}

} // namespace
