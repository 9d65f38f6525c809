/*
 * Exercises OstraClient over real local sockets: where it looks for the server, which paths it
 * sends for a record, how a message is framed, and what result and alert come back on success,
 * refusal, silence, an early close or no server. TestOstraServer plays the receiving side on its
 * own thread; a test that uses it checks listening(), makes the client call, then calls finish()
 * before reading what the server saw. The fixture supplies a record with two outputs and a
 * presenter that records alerts. A frame in either direction is a four-byte big-endian length and
 * then that many bytes of compact JSON.
 */
#include "run/OstraClient.h"

#include "common/OstraSocketPath.h"
#include "common/PrivateDirectory.h"
#include "support/LogCapture.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/TestRuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace sorvane;

namespace {

// A stand-in for Ostra, written from the protocol document alone. It runs on its own thread
// because the client waits for the acknowledgement synchronously.
class TestOstraServer {
public:
    // Acknowledge and Refuse both read the whole message and differ only in the reply.
    // CloseMidMessage drops the connection after the four length bytes, so operation and paths
    // stay empty.
    enum class Behaviour { Acknowledge, CloseMidMessage, Refuse };

    // Returns once the thread has tried to listen, so a client called right afterwards finds the
    // socket in place. The promise lives in this stack frame and is captured by reference: the
    // constructor waits for its value, and serve() must not use it again after setting it.
    TestOstraServer(QString path, Behaviour behaviour) : path_(std::move(path)) {
        std::promise<bool> listening;
        auto ready = listening.get_future();
        thread_.reset(
            QThread::create([this, behaviour, &listening] { serve(behaviour, listening); }));
        thread_->start();
        listeningOk_ = ready.get();
    }
    // Joins the thread before the members it uses are destroyed. After an earlier finish() the
    // wait returns at once.
    ~TestOstraServer() { finish(); }

    bool listening() const { return listeningOk_; }
    // What the server saw is read after this.
    void finish() { thread_->wait(); }
    QString operation;
    QStringList paths;
    // Set after the body has arrived in full and been parsed, so it stays false when the
    // connection closes early or a read times out.
    bool gotWholeMessage = false;

private:
    // Blocks until into holds count bytes, counting whatever it held at the start. Asking read()
    // for the remainder alone leaves later bytes in the socket, so reading the header does not
    // swallow the start of the body. The 3 s limit is for each wait, not for the whole read.
    static bool readExactly(QLocalSocket& socket, qsizetype count, QByteArray& into) {
        while (into.size() < count) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(3000))
                return false;
            into += socket.read(count - into.size());
        }
        return true;
    }

    // Serves one connection and returns, which ends the thread. The server and its socket are
    // created here, not in the constructor, because Qt expects a socket to be used from the thread
    // it lives in.
    void serve(Behaviour behaviour, std::promise<bool>& listening) {
        // A socket file left at this path would make listen() fail because the address is in use.
        QLocalServer::removeServer(path_);
        QLocalServer server;
        const bool ok = server.listen(path_);
        // Set before the result is looked at: the constructor waits for this value, so returning
        // on a failed listen() without it would block the test forever.
        listening.set_value(ok);
        if (!ok || !server.waitForNewConnection(5000))
            return;
        // The pending socket is a child of server. Declared after it, this pointer deletes the
        // socket first, so the server does not delete it a second time.
        std::unique_ptr<QLocalSocket> socket(server.nextPendingConnection());
        QByteArray header;
        if (!readExactly(*socket, 4, header))
            return;
        if (behaviour == Behaviour::CloseMidMessage) {
            socket->abort();
            return;
        }
        // The length counts the body alone, without these four bytes: a body of 20 bytes is
        // announced as 00 00 00 14.
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        QByteArray body;
        if (!readExactly(*socket, length, body))
            return;
        const QJsonObject message = QJsonDocument::fromJson(body).object();
        operation = message.value(QStringLiteral("operation")).toString();
        for (const QJsonValue& value : message.value(QStringLiteral("paths")).toArray())
            paths << value.toString();
        gotWholeMessage = true;

        // The word busy is what the refusal test looks for in the client's error, so the two must
        // change together.
        const QJsonObject reply =
            behaviour == Behaviour::Acknowledge
                ? QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}}
                : QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                              {QStringLiteral("message"), QStringLiteral("busy")}};
        const QByteArray replyBody = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        // The reply is framed like the request. {"status":"ok"} is 15 bytes, so its header is 00
        // 00 00 0F.
        QByteArray frame(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(replyBody.size()), frame.data());
        socket->write(frame + replyBody);
        socket->waitForBytesWritten(3000);
        // Leaves the closing to the client, so that ending this function does not cut off the
        // reply. The client may already have hung up, and Qt warns when waitForDisconnected() is
        // called on an unconnected socket.
        if (socket->state() == QLocalSocket::ConnectedState)
            socket->waitForDisconnected(3000);
    }

    QString path_;
    std::unique_ptr<QThread> thread_;
    bool listeningOk_ = false;
};

class OstraClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With one-by-one dimensions the client sends the results file and not the two outputs
        // below. A test that wants the output paths sets other dimensions first.
        record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 1, 1 }"));
        record.setValue(QStringLiteral("outputs"),
                        RowList{Row{{QStringLiteral("outputPath"), QStringLiteral("/data/a")}},
                                Row{{QStringLiteral("outputPath"), QStringLiteral("/data/b")}}});
    }
    // In the binary's own runtime directory, which stays short whatever TMPDIR is.
    QString socketPath() const {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Ostra Server");
    }

    SettingsRecord record;
    ScriptedAlertPresenter alerts;
};

TEST_F(OstraClientTest, ServerLivesInTheRuntimeDirectoryElseThePrivateOne) {
    EXPECT_EQ(OstraClient::serverPath(), socketPath());
    // The expectation above has to come before this, since socketPath() reads the same variable.
    const test::ScopedEnvironment unset("XDG_RUNTIME_DIR", {}, false);
    const QString inPrivate = *PrivateDirectory::path() + QStringLiteral("/Ostra Server");
    // With a long TMPDIR (as in the second run of these tests) there is no place at all.
    if (QFile::encodeName(inPrivate).size() <= OstraSocketPath::maximumBytes)
        EXPECT_EQ(OstraClient::serverPath(), inPrivate);
    else
        EXPECT_FALSE(OstraClient::serverPath().has_value());
}

// A receiver listening in the runtime directory, or in the private directory as receivers did
// before, is reached either way.
TEST_F(OstraClientTest, ASenderReachesAReceiverInEitherPlace) {
    const QString inPrivate = *PrivateDirectory::path() + QStringLiteral("/Ostra Server");
    // The limit is on the encoded bytes, not on characters, because the socket address holds the
    // path as bytes.
    if (QFile::encodeName(inPrivate).size() > OstraSocketPath::maximumBytes)
        GTEST_SKIP() << "the temporary directory is too long for a socket in it";
    for (const QString& place : {socketPath(), inPrivate}) {
        SCOPED_TRACE(place.toStdString());
        // With the variable empty, socketPath() would be a file at the root of the file system.
        ASSERT_FALSE(qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty());
        TestOstraServer server(place, TestOstraServer::Behaviour::Acknowledge);
        ASSERT_TRUE(server.listening());
        // Built without a path, so the client has to find the listening place itself. In the
        // second round the runtime directory is still set but nobody listens there, and the client
        // must go on to the private directory.
        const OstraSendResult result = OstraClient().importWaves({QStringLiteral("/r")});
        server.finish();
        EXPECT_EQ(result.status, OstraSendStatus::Sent) << result.error.toStdString();
        EXPECT_EQ(server.paths, QStringList{QStringLiteral("/r")});
        // Leaves no socket file in the runtime directory for the second round.
        QLocalServer::removeServer(place);
    }
}

TEST_F(OstraClientTest, NoPlaceForTheSocketIsExplainedOnTheSheet) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The folder name alone is 150 bytes, more than the 107 the sheet is expected to name, yet
    // within the 255 that Linux file systems usually allow for one name. The folder can therefore
    // be made, but a socket path below it cannot fit.
    const QString temporary = scratch.filePath(QString(150, QLatin1Char('t')));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const test::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temporary));
    const test::ScopedEnvironment unset("XDG_RUNTIME_DIR", {}, false);
    // The last argument asks for the offer to start Ostra, as in the next test. Here the sheet
    // must still have no buttons, and startOstraChosen stays false.
    const OstraSendResult result = OstraClient().send(record, alerts, true);
    EXPECT_EQ(result.status, OstraSendStatus::NoServer);
    EXPECT_FALSE(result.startOstraChosen);
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests()[0].messageText,
              QStringLiteral("Could not open communication with Ostra."));
    EXPECT_TRUE(alerts.requests()[0].informativeText.contains(QStringLiteral("107")))
        << alerts.requests()[0].informativeText.toStdString();
    EXPECT_TRUE(alerts.requests()[0].buttons.isEmpty());
}

TEST_F(OstraClientTest, TheSheetOffersToStartOstraWhenAsked) {
    QLocalServer::removeServer(socketPath());
    // The answers are button indexes: 0 is OK and 1 is Start Ostra. Either way the status is
    // NoServer, for the choice is handed back to the caller along with the paths that were not
    // delivered.
    for (const int pressed : {0, 1}) {
        ScriptedAlertPresenter answering(pressed);
        const OstraSendResult result = OstraClient(socketPath()).send(record, answering, true);
        EXPECT_EQ(result.status, OstraSendStatus::NoServer);
        EXPECT_EQ(result.startOstraChosen, pressed == 1);
        EXPECT_EQ(result.paths, QStringList{PrivateDirectory::resultsPath().value()});
        ASSERT_EQ(answering.requests().size(), 1);
        EXPECT_EQ(answering.requests()[0].buttons,
                  (QStringList{QStringLiteral("OK"), QStringLiteral("Start Ostra")}));
    }
}

TEST_F(OstraClientTest, PathsFollowTheDimensions) {
    struct Case {
        QString dimensions;
        QStringList expected;
    };
    // The pair is compared by value, so spacing does not matter, and 1.5 is not cut down to 1: {
    // 1, 1.5 } gives the two outputs, not the results file.
    const Case cases[] = {
        {QStringLiteral("{ 1, 1 }"), {QStringLiteral("/tmp/x/Tarnel.txt")}},
        {QStringLiteral("{1,1}"), {QStringLiteral("/tmp/x/Tarnel.txt")}},
        {QStringLiteral("{ 2, 1 }"), {QStringLiteral("/data/a"), QStringLiteral("/data/b")}},
        {QStringLiteral("{ 1, 1.5 }"), {QStringLiteral("/data/a"), QStringLiteral("/data/b")}},
    };
    for (const Case& c : cases) {
        record.setValue(QStringLiteral("dimensions"), c.dimensions);
        EXPECT_EQ(OstraClient::importWavesPaths(record, QStringLiteral("/tmp/x/Tarnel.txt")),
                  c.expected)
            << c.dimensions.toStdString();
    }
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 2, 1 }"));
    // Without output rows the list is empty; the results file is not used as a fallback.
    record.setValue(QStringLiteral("outputs"), RowList{});
    EXPECT_TRUE(OstraClient::importWavesPaths(record, QStringLiteral("/r")).isEmpty());
}

TEST_F(OstraClientTest, RelativeOutputPathsAreTakenAgainstTheDocumentsFolder) {
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 2, 2 }"));
    RowList rows;
    // Against the folder /home/u/examples the first path gains that prefix, the .. in the second
    // cancels examples and gives /home/u/shared/w.txt, and the absolute third stays as it is.
    for (const char* path : {"field-yield.txt", "../shared/w.txt", "/abs/x.txt"}) {
        Row row;
        row.insert(QStringLiteral("portPath"), QStringLiteral("/World/Field/yield"));
        row.insert(QStringLiteral("outputPath"), QString::fromLatin1(path));
        rows.append(row);
    }
    record.setValue(QStringLiteral("outputs"), rows);
    EXPECT_EQ(
        OstraClient::importWavesPaths(record, QStringLiteral("/r"),
                                      QStringLiteral("/home/u/examples/field.sorvane")),
        QStringList({"/home/u/examples/field-yield.txt", "/home/u/shared/w.txt", "/abs/x.txt"}));
}

TEST_F(OstraClientTest, ServerReceivesTheResultsFileForOneByOne) {
    TestOstraServer server(socketPath(), TestOstraServer::Behaviour::Acknowledge);
    ASSERT_TRUE(server.listening());
    // A made-up path under which the test creates nothing: only the name travels to the server, so
    // no results file is needed.
    const QString results = PrivateDirectory::resultsPathUnder(QStringLiteral("/private/run-1"));
    const OstraSendResult result =
        OstraClient(socketPath()).handOver(OstraClient::importWavesPaths(record, results), alerts);
    server.finish();
    EXPECT_EQ(result.status, OstraSendStatus::Sent) << result.error.toStdString();
    EXPECT_EQ(server.operation, QStringLiteral("importWaves"));
    EXPECT_EQ(server.paths, QStringList{results});
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(OstraClientTest, ServerReceivesEveryOutputPathInOrder) {
    // The accent, the space and the quotes must survive JSON escaping and UTF-8 on the way. In the
    // rows below /data/z stands first although it sorts after this path, so any sorting on the way
    // would show.
    const QString unusual = QString::fromUtf8("/data/Ré sults \"1\".txt");
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 3, 2 }"));
    record.setValue(QStringLiteral("outputs"),
                    RowList{Row{{QStringLiteral("outputPath"), QStringLiteral("/data/z")}},
                            Row{{QStringLiteral("outputPath"), unusual}}});
    TestOstraServer server(socketPath(), TestOstraServer::Behaviour::Acknowledge);
    ASSERT_TRUE(server.listening());
    const OstraSendResult result = OstraClient(socketPath()).send(record, alerts);
    server.finish();
    EXPECT_EQ(result.status, OstraSendStatus::Sent) << result.error.toStdString();
    EXPECT_EQ(server.paths, QStringList({QStringLiteral("/data/z"), unusual}));
}

TEST_F(OstraClientTest, NoServerGivesTheSheetAndSendsNothing) {
    // A path where nobody listens and a null path must lead to the same sheet.
    const QString paths[] = {socketPath(), QString()};
    for (const QString& path : paths) {
        // A new presenter for each round, so that one request means one alert for this path.
        ScriptedAlertPresenter fresh;
        const OstraSendResult result = OstraClient(path).send(record, fresh);
        EXPECT_EQ(result.status, OstraSendStatus::NoServer);
        ASSERT_EQ(fresh.requests().size(), 1);
        EXPECT_EQ(fresh.requests()[0].messageText,
                  QStringLiteral("Could not open communication with Ostra."));
        EXPECT_EQ(fresh.requests()[0].informativeText,
                  QStringLiteral("Please start Ostra if it is not already running."));
        EXPECT_TRUE(fresh.requests()[0].buttons.isEmpty());
        EXPECT_EQ(fresh.requests()[0].modality, AlertModality::Sheet);
    }
}

TEST_F(OstraClientTest, LeftoverSocketWithNobodyListeningCountsAsNoServer) {
    // The socket file an Ostra that crashed leaves behind: bound, then closed without unlinking.
    const QByteArray native = QFile::encodeName(socketPath());
    // Zeroed so that the path copied in below is followed by a null byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for that null byte: with the 108 bytes of Linux a path may have at
    // most 107.
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // bind() creates the socket file, and without listen() a connection to it is refused. The
    // client thus meets an existing file and a refusal, not a missing file.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketPath()));

    const OstraSendResult result = OstraClient(socketPath()).send(record, alerts);
    EXPECT_EQ(result.status, OstraSendStatus::NoServer);
    EXPECT_EQ(alerts.requests().size(), 1);
}

TEST_F(OstraClientTest, ServerClosingMidMessageIsReported) {
    // Enough paths that the message does not fit in one read.
    RowList outputs;
    // Each entry is about 40 bytes of path plus quotes and a comma, so the body comes to roughly
    // 85,000 bytes.
    for (int i = 0; i < 2000; ++i)
        outputs.append(Row{{QStringLiteral("outputPath"),
                            QStringLiteral("/data/a/rather/long/output/path/%1.txt").arg(i)}});
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 2, 2 }"));
    record.setValue(QStringLiteral("outputs"), outputs);
    TestOstraServer server(socketPath(), TestOstraServer::Behaviour::CloseMidMessage);
    ASSERT_TRUE(server.listening());
    // Must be in place before send(), whose failure is expected to log exactly one line.
    test::LogCapture log;
    const OstraSendResult result = OstraClient(socketPath()).send(record, alerts);
    server.finish();
    EXPECT_EQ(result.status, OstraSendStatus::Failed);
    EXPECT_FALSE(server.gotWholeMessage);
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests()[0].messageText,
              QStringLiteral("Could not send the results to Ostra."));
    EXPECT_EQ(alerts.requests()[0].modality, AlertModality::Sheet);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("Error: Ostra")));
}

TEST_F(OstraClientTest, RefusalIsReportedWithOstrasReason) {
    TestOstraServer server(socketPath(), TestOstraServer::Behaviour::Refuse);
    ASSERT_TRUE(server.listening());
    // importWaves() is given no presenter, so the reason is looked for in the result itself. The
    // server still records the paths, because it refuses after reading the whole message.
    const OstraSendResult result = OstraClient(socketPath()).importWaves({QStringLiteral("/r")});
    server.finish();
    EXPECT_EQ(result.status, OstraSendStatus::Failed);
    EXPECT_TRUE(result.error.contains(QStringLiteral("busy")));
    EXPECT_EQ(server.paths, QStringList{QStringLiteral("/r")});
}

TEST_F(OstraClientTest, SilentServerTimesOut) {
    QLocalServer server; // accepts in the kernel's backlog but never answers
    ASSERT_TRUE(server.listen(socketPath()));
    OstraClient::Timeouts quick;
    // Connecting and writing this small message succeed without the server taking part, so the
    // wait for the acknowledgement is the one that runs out. Cutting it to 200 ms keeps the test
    // short.
    quick.acknowledgeMs = 200;
    const OstraSendResult result =
        OstraClient(socketPath(), quick).importWaves({QStringLiteral("/r")});
    EXPECT_EQ(result.status, OstraSendStatus::Failed);
    EXPECT_TRUE(result.error.contains(QStringLiteral("in time"))) << result.error.toStdString();
}

TEST_F(OstraClientTest, FrameIsALengthThenCompactJson) {
    const QByteArray frame = OstraClient::importWavesFrame({QString::fromUtf8("/é")});
    ASSERT_GE(frame.size(), 4);
    // The length is in bytes, not characters: é takes two bytes in UTF-8, so this body is 43 bytes
    // long and the header is 00 00 00 2B.
    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    EXPECT_EQ(frame.mid(4),
              QByteArray("{\"operation\":\"importWaves\",\"paths\":[\"/\xC3\xA9\"]}"));
    // The document the files belong to, when the sender knows it, as one more member.
    const QByteArray named = OstraClient::importWavesFrame({"/r"}, "/d/pump.sorvane");
    // The members are in alphabetical order, which puts document before operation. The frame
    // above, made without a document, has no such member at all.
    EXPECT_EQ(named.mid(4), QByteArray("{\"document\":\"/d/pump.sorvane\",\"operation\":"
                                       "\"importWaves\",\"paths\":[\"/r\"]}"));
}

} // namespace
