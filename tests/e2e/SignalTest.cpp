// Ending the tools while the engine runs, however they are ended: no engine is left running and
// no results file appears afterwards.
#include "app/AppController.h"
#include "app/DocumentController.h"
#include "batch/BatchTestSupport.h"
#include "e2e/PumpDocument.h"
#include "run/RunControl.h"
#include "run/TaskWrapper.h"
#include "run/TerminationSignals.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/TestFiles.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/MyDocument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace sorvane::test {
namespace {

const char* const childVariable = "SORVANE_SIGNAL_TEST_CHILD";

// The pump example run for so many days that the engine is still busy when it is signalled.
QByteArray longPumpDocument() {
    return pumpDocument(20000000, 100000);
}

// The fields of /proc/PID/stat after the command name: state, parent, ...
std::optional<QList<QByteArray>> statFields(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    return stat.mid(close + 2).split(' ');
}

QByteArray commandName(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A running engine whose parent is `parent`.
pid_t engineOf(pid_t parent) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const auto fields = statFields(pid);
        if (fields && fields->size() > 1 && fields->at(1).toInt() == parent &&
            commandName(pid) == "Tarnel" && fields->at(0) != "Z")
            return pid;
    }
    return 0;
}

// Gone, or a zombie that nobody reaps (as in a container whose first process does not).
bool ended(pid_t pid) {
    const auto fields = statFields(pid);
    return !fields || fields->value(0) == "Z" || commandName(pid) != "Tarnel";
}

template <typename Condition> bool waitFor(Condition condition, int seconds) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QStringList resultsFilesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A stopped run's partial files and journal stay for a resume; they are no results.
        if (it.fileName().startsWith(QLatin1String("Tarnel")) &&
            !it.fileName().endsWith(QLatin1String(".partial")) &&
            it.fileName() != QLatin1String("Tarnel.journal"))
            files << path;
    }
    return files;
}

struct SignalCase {
    const char* name;
    int signal;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) {
    return out << c.name;
}

const auto signalCases = ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Hup", SIGHUP}, SignalCase{"Kill", SIGKILL});
// Quit from the application's own menu command, with no signal at all.
constexpr int quitCommand = 0;
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

// Starts `arguments` with its own TMPDIR, waits for its engine, signals it (unless it quits by
// itself) and checks the end.
void signalWhileTheEngineRuns(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& base, int signal) {
    QTemporaryDir temp;
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(20000));
    const pid_t parent = static_cast<pid_t>(process.processId());

    pid_t engine = 0;
    const bool started = waitFor([&] { return (engine = engineOf(parent)) != 0; }, 120);
    ASSERT_TRUE(started) << "no engine started: " << process.readAll().toStdString();

    if (signal == quitCommand)
        writeTestFile(environment.value(QStringLiteral("SORVANE_SIGNAL_TEST_QUIT")), "quit");
    else
        ::kill(parent, signal);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    if (signal == SIGKILL) {
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    } else {
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(process.exitCode(), signal == quitCommand ? 0 : 128 + signal)
            << output.toStdString();
    }
    const bool engineEnded = waitFor([&] { return ended(engine); }, 60);
    if (!engineEnded)
        ::kill(engine, SIGKILL);
    EXPECT_TRUE(engineEnded) << "the engine outlived its parent";
    EXPECT_EQ(resultsFilesUnder(temp.path()), QStringList()) << output.toStdString();
}

class BatchSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(BatchSignalTest, NoEngineLeftAndNoResults) {
    ExampleCopy examples;
    const QString doc = examples.write(QStringLiteral("long.sorvane"), longPumpDocument());
    signalWhileTheEngineRuns(batchProgram(), {QStringLiteral("run"), doc},
                             QProcessEnvironment::systemEnvironment(), GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(EverySignal, BatchSignalTest, signalCases, caseName);

class ApplicationSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The application's pieces as its main puts them together, in a copy of this test program that
// the test below starts: the document named by the variable is opened and run.
TEST(ApplicationSignalChild, RunsTheDocumentUntilEnded) {
    const QString doc = qEnvironmentVariable(childVariable);
    if (doc.isEmpty())
        GTEST_SKIP() << "only run as the child of ApplicationSignalTest";
    TerminationSignals::install(&TerminationSignals::endEveryLoop);
    // Quit asks first about the document whose run goes on; the answer is Stop and Close.
    ScriptedAlertPresenter alerts{0};
    AlertService::ScopedPresenter installed{&alerts};
    int status = 0;
    {
        AppController controller;
        controller.start({doc});
        const auto documents = controller.documentController().documents();
        ASSERT_EQ(documents.size(), 1u);
        MyDocument* document = documents.front();
        document->runSimulation();
        // Asked to, the child quits by itself once the test has seen its engine and says so.
        QTimer quitWhenRunning;
        const QString quitFile = qEnvironmentVariable("SORVANE_SIGNAL_TEST_QUIT");
        if (!quitFile.isEmpty()) {
            QObject::connect(&quitWhenRunning, &QTimer::timeout, [&] {
                const TaskWrapper* task = document->run().control().engineProcess();
                if (QFile::exists(quitFile) && task && task->isRunning()) {
                    quitWhenRunning.stop();
                    controller.documentController().quit();
                }
            });
            quitWhenRunning.start(50);
        }
        status = QApplication::exec();
    }
    std::fflush(stdout);
    std::_Exit(status);
}

TEST_P(ApplicationSignalTest, NoEngineLeftAndNoResults) {
    ExampleCopy examples;
    const QString doc = examples.write(QStringLiteral("long.sorvane"), longPumpDocument());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), doc);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (GetParam().signal == quitCommand)
        environment.insert(QStringLiteral("SORVANE_SIGNAL_TEST_QUIT"), examples.path("quit-now"));
    signalWhileTheEngineRuns(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ApplicationSignalChild.RunsTheDocumentUntilEnded")},
        environment, GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(EverySignal, ApplicationSignalTest, signalCases, caseName);
INSTANTIATE_TEST_SUITE_P(Quit, ApplicationSignalTest,
                         ::testing::Values(SignalCase{"Quit", quitCommand}), caseName);

// The application ends on a termination signal whatever is open: here the alert saying that the
// document named at start-up cannot be opened, which runs before the main loop has begun.
TEST(ApplicationSignal, EndsTheApplicationWithAnAlertOpen) {
    ExampleCopy examples;
    const QString bad = examples.write(QStringLiteral("bad.sorvane"), "not a document");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir temp;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TMPDIR"), temp.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(SORVANE_BIN_DIR "/sorvane"), {bad});
        ASSERT_TRUE(process.waitForStarted(20000));
        // Time for the alert to open; a signal that comes sooner must end it all the same.
        process.waitForFinished(1500);
        ASSERT_EQ(process.state(), QProcess::Running) << process.readAll().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), signal);
        const bool finished = process.waitForFinished(20000);
        if (!finished)
            process.kill();
        ASSERT_TRUE(finished) << "the application outlived the signal";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 128 + signal) << process.readAll().toStdString();
    }
}

} // namespace
} // namespace sorvane::test
