// The real Sorvane side (its Ostra client, and sorvane-batch send) against the real
// `ostra --headless`, over the real socket.
#include "batch/BatchTestSupport.h"
#include "common/OstraSocketPath.h"
#include "common/PrivateDirectory.h"
#include "run/OstraClient.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace sorvane;
using namespace sorvane::test;

namespace {

QString ostraProgram() {
    // SORVANE_BIN_DIR has to expand to a quoted string, because the compiler joins it to the
    // literal that follows.
    return QStringLiteral(SORVANE_BIN_DIR "/ostra");
}

QString socketPath() {
    // With no usable path this is an empty name. A connection to an empty name fails, so
    // socketAnswers() then reports that nothing is serving.
    return OstraSocketPath::path().value_or(QString());
}

bool socketAnswers() {
    // Connecting is the whole test. The probe sends nothing and closes as it goes out of scope, so
    // the server sees a client that comes and leaves without a word.
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    return probe.waitForConnected(200);
}

// `ostra --headless`, with what it prints gathered line by line.
class HeadlessOstra {
public:
    HeadlessOstra() {
        process_.start(ostraProgram(), {QStringLiteral("--headless")});
        // A slow start (the sanitizers, a loaded machine) is waited for, never timed.
        QDeadlineTimer deadline(60000);
        // Each pass waits up to 50 ms for output, which paces the loop and lets QProcess notice an
        // exit. A program that fails at the start thus ends the wait early instead of using up the
        // minute.
        while (process_.state() != QProcess::NotRunning && !socketAnswers() &&
               !deadline.hasExpired())
            process_.waitForReadyRead(50);
        // Both halves are needed: the loop also ends on an exit or at the deadline, and an
        // answering socket alone could belong to another process.
        ready_ = process_.state() == QProcess::Running && socketAnswers();
    }
    ~HeadlessOstra() {
        // A polite stop first, then a forced one if 10 seconds pass. Waiting for the end matters
        // in both cases, since a process that still held the socket would fail the next test's
        // SetUp.
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool ready() const { return ready_; }
    bool running() const { return process_.state() == QProcess::Running; }
    // Zero once the process has ended; peakKiB() then finds no status file and returns -1.
    qint64 pid() const { return process_.processId(); }

    // The first line printed since the last call that matches, waiting for it.
    QString waitForLine(const std::function<bool(const QString&)>& matches) {
        QDeadlineTimer deadline(60000);
        for (;;) {
            gather();
            for (qsizetype i = 0; i < lines_.size(); ++i) {
                if (matches(lines_[i])) {
                    const QString line = lines_[i];
                    // The match goes together with the lines before it. Callers must therefore
                    // wait in the order of printing, and a second import of the same path cannot
                    // be satisfied by the line of the first.
                    lines_.remove(0, i + 1);
                    return line;
                }
            }
            // A null string stands for a timeout or an ended process, and fails the caller's
            // comparison rather than hanging the test.
            if (deadline.hasExpired() || process_.state() != QProcess::Running)
                return QString();
            process_.waitForReadyRead(100);
        }
    }
    QString waitForImportOf(const QString& path) {
        return waitForLine([&](const QString& line) { return line.contains(path); });
    }
    // Reading empties the buffer, so a second call returns just what was printed since the first.
    QString standardError() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    void gather() {
        // A read can end in the middle of a line. After "one\ntw", "one" is stored and "tw" stays
        // in pending_ until its newline comes.
        pending_ += process_.readAllStandardOutput();
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            lines_ << QString::fromLocal8Bit(pending_.left(end));
            pending_.remove(0, end + 1);
        }
    }

    QProcess process_;
    bool ready_ = false;
    QByteArray pending_;
    QStringList lines_;
};

// A process's peak of resident ("VmHWM") or of reserved ("VmPeak") memory so far, in KiB: the
// first shows memory written, the second memory merely reserved for a length a peer claimed.
long peakKiB(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match =
        QRegularExpression(QString::fromLatin1(field) + QStringLiteral(":\\s+(\\d+)")).match(text);
    // A line such as "VmHWM:    5120 kB" gives 5120. A missing field gives -1, the same as a
    // process that has gone.
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// The field example with two output rows, written to absolute paths in the copy.
QString twoOutputDocument(const ExampleCopy& copy) {
    QFile original(copy.path(QStringLiteral("field-grid.sorvane")));
    if (!original.open(QIODevice::ReadOnly))
        return QString();
    QByteArray text = original.readAll();
    const QByteArray outputs =
        "<Output>\n    <PortPath>/World/Yield/yield</PortPath>\n    <OutputPathName>" +
        QFile::encodeName(copy.path(QStringLiteral("field-yield.txt"))) +
        "</OutputPathName>\n  </Output>\n  <Output>\n    <PortPath>/World/Harvest/grain</PortPath>"
        "\n    <OutputPathName>" +
        QFile::encodeName(copy.path(QStringLiteral("field grain.txt"))) +
        "</OutputPathName>\n  </Output>";
    const qsizetype begin = text.indexOf("<Output>");
    // The length of the tag is added so that the span runs past it: the first Output element goes
    // out whole and the two new ones take its place.
    const qsizetype end = text.indexOf("</Output>") + qsizetype(strlen("</Output>"));
    if (begin < 0 || end < begin)
        return QString();
    text.replace(begin, end - begin, outputs);
    // The space in this name, like the one in "field grain.txt", goes through the whole trip, so a
    // path split at spaces anywhere would show up as a failure.
    return copy.write(QStringLiteral("two outputs.sorvane"), text);
}

qsizetype lineCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Counts newline bytes, so "1\n2\n3" gives 2. An unreadable file gives -1 and cannot be taken
    // for an empty one, which gives 0.
    return file.readAll().count('\n');
}

class OstraEndToEndTest : public ::testing::Test {
protected:
    // The tests share one socket path, and a leftover process would answer in place of the one
    // under test. A failed assertion here makes GoogleTest skip the test's body.
    void SetUp() override { ASSERT_FALSE(socketAnswers()) << "an Ostra left over from before"; }
    ExampleCopy copy;
};

TEST_F(OstraEndToEndTest, SweepResultsAndTwoOutputFilesArriveAsNamedWaves) {
    HeadlessOstra ostra;
    ASSERT_TRUE(ostra.ready()) << ostra.standardError().toStdString();

    const QString pump = copy.path(QStringLiteral("pump.sorvane"));
    // The run comes first because send passes on the files that the last run left.
    BatchRun run = runBatch({QStringLiteral("run"), pump});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    BatchRun send = runBatch({QStringLiteral("send"), pump});
    ASSERT_EQ(send.exitCode, 0) << describe(send);
    // The last run's results file, wherever the run left it.
    const QString sentPrefix = QStringLiteral("Sent 1 file to Ostra: ");
    ASSERT_TRUE(send.out.startsWith(sentPrefix)) << describe(send);
    // The path is taken from the program's own message, since the test does not know the run's
    // folder. The same path then picks out Ostra's line about the import.
    const QString results = send.out.mid(sentPrefix.size()).trimmed();
    EXPECT_TRUE(results.endsWith(QStringLiteral("/Tarnel.txt"))) << describe(send);
    // The pump's rate steps over three values: 3 runs of 30 days.
    EXPECT_EQ(ostra.waitForImportOf(results),
              QStringLiteral("Imported %1: 2 waves (flow, pressure), 90 points each").arg(results));

    // Sending again replaces the waves, and says so.
    send = runBatch({QStringLiteral("send"), pump});
    ASSERT_EQ(send.exitCode, 0) << describe(send);
    EXPECT_TRUE(ostra.waitForImportOf(results).endsWith(
        QStringLiteral("; replaced the 2 waves of its earlier import")));

    const QString field = twoOutputDocument(copy);
    ASSERT_FALSE(field.isEmpty());
    run = runBatch({QStringLiteral("run"), field});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const QString yield = copy.path(QStringLiteral("field-yield.txt"));
    const QString grain = copy.path(QStringLiteral("field grain.txt"));
    // Three rain values, 60 days each, reported every day.
    const qsizetype rows = 180;
    // 3 x 60 gives the 180 rows. One newline for each means that the output file carries no header
    // line.
    EXPECT_EQ(lineCount(yield), rows);
    // Sorvane's own client, as the window's Send To Ostra uses it. Ostra has read the files
    // when it replies, and says so: they could go at once.
    const OstraSendResult sent = OstraClient().importWaves({yield, grain});
    EXPECT_EQ(sent.status, OstraSendStatus::Sent) << sent.error.toStdString();
    // The reply lists the files in the order they were sent.
    EXPECT_EQ(sent.imported, (QStringList{yield, grain}));
    // Yield is awaited before grain, in the order of sending, because waiting for grain first
    // would discard yield's line.
    EXPECT_EQ(ostra.waitForImportOf(yield),
              QStringLiteral("Imported %1: 1 wave (field-yield, sum of 4 cells), %2 points each")
                  .arg(yield)
                  .arg(rows));
    EXPECT_EQ(ostra.waitForImportOf(grain),
              QStringLiteral("Imported %1: 1 wave (field grain, sum of 4 cells), %2 points each")
                  .arg(grain)
                  .arg(rows));

    send = runBatch({QStringLiteral("send"), field});
    ASSERT_EQ(send.exitCode, 0) << describe(send);
    // The arg() call with two strings fills both places in one pass, so a percent sign in the
    // first path is not taken for a place marker.
    EXPECT_EQ(send.out, QStringLiteral("Sent 2 files to Ostra: %1, %2\n").arg(yield, grain));
}

TEST_F(OstraEndToEndTest, PathsThatFailTheChecksAreNamedAndTheOthersStillImport) {
    HeadlessOstra ostra;
    ASSERT_TRUE(ostra.ready()) << ostra.standardError().toStdString();
    // This file stands second in the request, with failures before and after it, which shows that
    // a bad path does not stop the rest.
    const QString good = copy.write(QStringLiteral("good.txt"), "1\n2\n3\n");
    const QString missing = copy.path(QStringLiteral("missing.txt"));
    const QString folder = copy.path(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = copy.path(QStringLiteral("huge.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30)); // sparse: costs no disk
    }
    const QString model = copy.path(QStringLiteral("pump-model.xml"));

    const OstraSendResult result = OstraClient().importWaves({missing, good, folder, huge, model});
    // One failure is enough for Failed, although good.txt is imported, as the wait further down
    // confirms.
    EXPECT_EQ(result.status, OstraSendStatus::Failed);
    // Looking for the path with its colon checks that a reason follows each name, not just that
    // the name occurs.
    for (const QString& bad : {missing, folder, huge, model})
        EXPECT_TRUE(result.error.contains(bad + QLatin1Char(':'))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(good)) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("4 of the 5 files could not be imported")))
        << result.error.toStdString();
    EXPECT_EQ(ostra.waitForImportOf(good),
              QStringLiteral("Imported %1: 1 wave (good), 3 points each").arg(good));

    // One bad path alone is named the same way, and Ostra goes on serving.
    const OstraSendResult single = OstraClient().importWaves({folder});
    EXPECT_EQ(single.status, OstraSendStatus::Failed);
    EXPECT_EQ(
        single.error,
        QStringLiteral("Ostra refused the files: %1: it is a folder, not a file.").arg(folder));
    // An empty list succeeds with nothing to import, which makes it a cheap sign of life. The
    // tests below use it the same way.
    EXPECT_EQ(OstraClient().importWaves({}).status, OstraSendStatus::Sent);
    EXPECT_EQ(OstraClient().importWaves({good}).status, OstraSendStatus::Sent);
    // This is the second import of good.txt into the same process, hence the replacement.
    EXPECT_TRUE(ostra.waitForImportOf(good).contains(QStringLiteral("replaced")));
    EXPECT_TRUE(ostra.running());
}

// A raw client that sends `bytes` and then waits for Ostra to answer or to close.
QByteArray exchangeRaw(const QByteArray& bytes, bool closeAfterSending) {
    // Returns what Ostra sent before it closed, or a marker text: "no connection", or "still open"
    // if it has not closed after 30 seconds. An empty result therefore means a close without a
    // reply, except with closeAfterSending, where no reply is read.
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(bytes);
    // The bytes have to leave first, because abort() discards whatever is still waiting to be
    // written.
    socket.waitForBytesWritten(5000);
    if (closeAfterSending) {
        socket.abort();
        return {};
    }
    QByteArray reply;
    QDeadlineTimer deadline(30000);
    // The loop waits for the close, not for the reply, so a request that gets an answer still
    // lasts until Ostra drops the connection.
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    // Takes the bytes that arrived together with the close.
    reply += socket.readAll();
    return socket.state() == QLocalSocket::ConnectedState ? QByteArray("still open") : reply;
}

QByteArray lengthPrefix(quint32 length) {
    // Four bytes, highest first: 100 becomes 00 00 00 64 in hexadecimal. They can start
    // uninitialized because qToBigEndian writes all four.
    QByteArray prefix(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, prefix.data());
    return prefix;
}

TEST_F(OstraEndToEndTest, MalformedClientsNeitherStopOstraNorMakeItAllocate) {
    HeadlessOstra ostra;
    ASSERT_TRUE(ostra.ready()) << ostra.standardError().toStdString();
    // One good exchange before the first reading puts the cost of serving a request into the
    // baseline.
    ASSERT_EQ(OstraClient().importWaves({}).status, OstraSendStatus::Sent);
    const long residentBefore = peakKiB(ostra.pid(), "VmHWM");
    const long reservedBefore = peakKiB(ostra.pid(), "VmPeak");
    ASSERT_GT(residentBefore, 0);

    // Half a message, then gone.
    EXPECT_EQ(exchangeRaw(lengthPrefix(100) + "{\"operation\":", true), QByteArray());
    // Lengths of 4 GB and of just over the limit: closed without a reply, nothing reserved.
    EXPECT_EQ(exchangeRaw(lengthPrefix(0xFFFFFFFFu) + QByteArray(1000, 'x'), false), QByteArray());
    // 16u << 20 is 16,777,216, so this prefix claims 16,777,217 bytes, a single byte too many.
    EXPECT_EQ(exchangeRaw(lengthPrefix((16u << 20) + 1) + "{}", false), QByteArray());
    // A length within the limit that the bytes never fill, then gone.
    EXPECT_EQ(exchangeRaw(lengthPrefix(16u << 20) + QByteArray(1000, ' '), true), QByteArray());
    // A body that is not a JSON object.
    EXPECT_EQ(exchangeRaw(lengthPrefix(5) + "[1,2]", false), QByteArray());
    // An operation Ostra does not know is answered with an error.
    const QByteArray unknown = "{\"operation\":\"eraseWaves\"}";
    // The prefix counts the body alone, here 26 bytes, without its own four.
    const QByteArray reply = exchangeRaw(lengthPrefix(quint32(unknown.size())) + unknown, false);
    EXPECT_TRUE(reply.contains("\"status\":\"error\"")) << reply.toStdString();

    EXPECT_TRUE(ostra.running());
    EXPECT_EQ(OstraClient().importWaves({}).status, OstraSendStatus::Sent);
    // Both figures are peaks and do not fall again, so a buffer that was taken and freed in
    // between still shows.
    const long residentAfter = peakKiB(ostra.pid(), "VmHWM");
    const long reservedAfter = peakKiB(ostra.pid(), "VmPeak");
    // The bounds are 32 MiB of memory written and 1 GiB reserved. Setting aside the 4 GB that one
    // client claimed would break the second bound even if nothing were written there.
    EXPECT_LT(residentAfter - residentBefore, 32 * 1024)
        << "resident memory grew from " << residentBefore << " KiB to " << residentAfter;
    EXPECT_LT(reservedAfter - reservedBefore, 1024 * 1024)
        << "reserved memory grew from " << reservedBefore << " KiB to " << reservedAfter;
}

TEST_F(OstraEndToEndTest, OnlyOneOstraServesAtATime) {
    HeadlessOstra first;
    ASSERT_TRUE(first.ready()) << first.standardError().toStdString();
    QProcess second;
    second.start(ostraProgram(), {QStringLiteral("--headless")});
    // The second process has to give up by itself. The first keeps the socket and still answers
    // below.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("Another Ostra is already running"));
    EXPECT_EQ(OstraClient().importWaves({}).status, OstraSendStatus::Sent);
}

TEST_F(OstraEndToEndTest, SendWithoutOstraOrWithoutFilesExitsWithOne) {
    const QString pump = copy.path(QStringLiteral("pump.sorvane"));
    const QString results = lastRunResultsPath(pump);
    // The result is ignored, since there may be no results file yet. What counts is that none
    // exists when send runs.
    QFile::remove(results);
    BatchRun send = runBatch({QStringLiteral("send"), pump});
    // Ostra is absent here too, yet send reports the results file it could not find, so that
    // complaint takes precedence.
    EXPECT_EQ(send.exitCode, 1) << describe(send);
    EXPECT_TRUE(send.err.contains(QStringLiteral("Send To Ostra is not available")))
        << describe(send);
    EXPECT_TRUE(send.err.contains(QStringLiteral("Tarnel.txt"))) << describe(send);

    const BatchRun run = runBatch({QStringLiteral("run"), pump});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // Now that a run has left results, the same command gets as far as connecting and fails there
    // instead.
    send = runBatch({QStringLiteral("send"), pump});
    EXPECT_EQ(send.exitCode, 1) << describe(send);
    EXPECT_TRUE(send.err.contains(QStringLiteral(
        "Could not open communication with Ostra. Please start Ostra if it is not already")))
        << describe(send);
    EXPECT_TRUE(
        send.err.contains(QStringLiteral("Please start Ostra if it is not already running.")))
        << describe(send);
}

} // namespace
