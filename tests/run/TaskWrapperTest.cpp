/*
 * Runs small shell scripts as child processes through TaskWrapper and checks which callbacks reach
 * its controller, in what order and with what text. The fixture writes the scripts and pumps the
 * Qt event loop until a condition holds, while a recording controller keeps the events, the
 * separate chunks and the joined output. A reported run goes started, then output if there is
 * some, then finished, and the tests stop, destroy or detach the wrapper at different points of
 * that path. The controller is passed as a plain pointer, so it is declared before the wrapper and
 * outlives it. The last test feeds bytes straight to OutputDecoder.
 */
#include "run/TaskWrapper.h"
#include "run/OutputDecoder.h"

#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>

#include <sys/types.h>

using namespace sorvane;

namespace {

// Records every callback, in order.
class RecordingController : public TaskWrapperController {
public:
    void processStarted() override { events << QStringLiteral("started"); }
    void appendOutput(const QString& text) override {
        // Adds one event per chunk, so the number of "output" entries depends on how the child's
        // writes happen to arrive. Tests with several writes therefore look at the first and last
        // events or at the joined text.
        events << QStringLiteral("output");
        chunks << text;
        output += text;
    }
    void processFinished(ProcessOutcome result) override {
        events << QStringLiteral("finished");
        ++finishedCount;
        outcome = result;
        // Records first and throws afterwards, so a call that throws is still counted. With
        // throwsOnFinish at 1 the first call throws and the second returns normally.
        if (throwsOnFinish > 0) {
            --throwsOnFinish;
            throw std::runtime_error("Data file Not Found");
        }
    }

    QStringList events;
    QStringList chunks;
    QString output;
    int finishedCount = 0;
    int throwsOnFinish = 0;
    // Stays empty until the first finish, so a run that never ended cannot pass for one with an
    // outcome.
    std::optional<ProcessOutcome> outcome;
};

class TaskWrapperTest : public ::testing::Test {
protected:
    // A small shell script in a fresh folder, ready to run.
    QString script(const QString& body) {
        // The counter gives child1.sh, child2.sh and so on, so a second script in the same test
        // does not overwrite the first.
        const QString path = dir.filePath(QStringLiteral("child%1.sh").arg(++scripts));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.write(body.toUtf8());
        file.write("\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Always takes the full time, unlike spinUntil. It gives late callbacks a chance to arrive
    // before a test claims that none did.
    static void spinFor(int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Fits one run per test: finishedCount is not reset, so a second call would see the earlier
    // finish and return too soon. On a timeout it records a failure and returns the output so far.
    QString runToEnd(const QStringList& arguments) {
        TaskWrapper wrapper(&controller, arguments);
        wrapper.startProcess();
        EXPECT_TRUE(spinUntil([&] { return controller.finishedCount > 0; }));
        return controller.output;
    }

    static bool processAlive(const QString& pidFile) {
        QFile file(pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // An empty or half-written file gives 0, which the next check turns away; kill() with pid
        // 0 would address the test's own process group. Signal 0 delivers nothing and just asks
        // whether the process exists.
        const pid_t pid = file.readAll().trimmed().toInt();
        if (pid <= 0 || ::kill(pid, 0) != 0)
            return false;
        // A killed child that nobody has reaped yet still answers kill(); it is not running.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        // The state letter follows the command name in parentheses, as in "123 (sh) Z 1".
        // Searching from the end copes with a name that itself holds a parenthesis, and close + 2
        // skips the parenthesis and the space.
        const qsizetype close = fields.lastIndexOf(')');
        return close < 0 || fields.mid(close + 2, 1) != "Z";
    }
    // Gone within a few seconds: far sooner than the child's own 30 s, and patient with a loaded
    // machine, where the kill can take a moment to land.
    static bool endsSoon(const QString& pidFile) {
        return spinUntil([&] { return !processAlive(pidFile); }, 5000);
    }

    QTemporaryDir dir;
    RecordingController controller;
    int scripts = 0;
};

// Exit code 3 still gives Ran: the outcome tells that the program was started, not that it
// succeeded.
TEST_F(TaskWrapperTest, SilentChildFinishesOnceWithoutOutput) {
    runToEnd({script(QStringLiteral("exit 3"))});
    EXPECT_EQ(controller.events, QStringList({"started", "finished"}));
    EXPECT_EQ(controller.outcome, ProcessOutcome::Ran);
    spinFor(100);
    EXPECT_EQ(controller.finishedCount, 1);
}

// The exact order can be expected only when both streams share one channel; two pipes read
// separately would lose the order between them.
TEST_F(TaskWrapperTest, StandardErrorIsInterleavedWithStandardOutput) {
    const QString output = runToEnd({script(QStringLiteral(
        "echo out1; echo err1 >&2; echo out2; sleep 0.05; echo err2 >&2; echo out3"))});
    EXPECT_EQ(output, QStringLiteral("out1\nerr1\nout2\nerr2\nout3\n"));
    EXPECT_EQ(controller.events.first(), QStringLiteral("started"));
    EXPECT_EQ(controller.events.last(), QStringLiteral("finished"));
    EXPECT_EQ(controller.finishedCount, 1);
}

TEST_F(TaskWrapperTest, ArgumentsReachTheProgramUntouchedByAnyShell) {
    // Prints the argument count, then each argument in brackets on its own line, so a split or
    // expanded argument shows up. Had a shell seen "a;b", it would have cut it in two at the
    // semicolon.
    const QString printer =
        script(QStringLiteral("echo \"$#\"; for a; do printf '[%s]\\n' \"$a\"; done"));
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{}, QStringLiteral("0\n")},
        {{QStringLiteral("/tmp/My Simulation.sorvane")},
         QStringLiteral("1\n[/tmp/My Simulation.sorvane]\n")},
        {{QStringLiteral("a;b"), QStringLiteral("$HOME"), QStringLiteral("`id` *")},
         QStringLiteral("3\n[a;b]\n[$HOME]\n[`id` *]\n")},
    };
    for (const Case& c : cases) {
        RecordingController fresh;
        {
            // The first element of the list is the program and the rest are its arguments, so the
            // empty case still passes one element and prints 0.
            TaskWrapper wrapper(&fresh, QStringList{printer} + c.arguments);
            wrapper.startProcess();
            ASSERT_TRUE(spinUntil([&] { return fresh.finishedCount > 0; }));
        }
        EXPECT_EQ(fresh.output, c.expected) << c.arguments.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(fresh.finishedCount, 1);
    }
}

TEST_F(TaskWrapperTest, AbortRelaysPendingOutputWithoutWaitingOnASilentChild) {
    // With exec, sleep takes the shell's place and keeps its pid, so stopping the child stops the
    // sleep itself and leaves no orphan holding the pipe.
    TaskWrapper wrapper(&controller, {script(QStringLiteral("echo before; exec sleep 30"))});
    wrapper.startProcess();
    ASSERT_TRUE(spinUntil([&] { return wrapper.isRunning(); }));
    // Leave the line in the pipe: no events are processed before the abort.
    QThread::msleep(300);
    QElapsedTimer elapsed;
    elapsed.start();
    wrapper.stopProcess();
    EXPECT_LT(elapsed.elapsed(), 10000); // the child sleeps for 30 s
    // No events were spun since the line was written, so stopProcess itself must have drained the
    // pipe before reporting the end.
    EXPECT_EQ(controller.output, QStringLiteral("before\n"));
    EXPECT_EQ(controller.events.last(), QStringLiteral("finished"));
    EXPECT_EQ(controller.finishedCount, 1);
    EXPECT_FALSE(wrapper.isRunning());
}

TEST_F(TaskWrapperTest, OutputWrittenOnTerminateStillArrivesBeforeTheEnd) {
    // The trap is set before "ready" is printed, so seeing that word proves the handler is in
    // place. A shell runs a trap once its foreground command returns, so the short sleeps keep
    // "bye" about 20 ms away.
    TaskWrapper wrapper(&controller,
                        {script(QStringLiteral("trap 'echo bye; exit 0' TERM; echo ready; "
                                               "while :; do sleep 0.02; done"))});
    wrapper.startProcess();
    ASSERT_TRUE(spinUntil([&] { return controller.output.contains(QStringLiteral("ready")); }));
    wrapper.stopProcess();
    EXPECT_EQ(controller.output, QStringLiteral("ready\nbye\n"));
    EXPECT_EQ(controller.events.last(), QStringLiteral("finished"));
}

TEST_F(TaskWrapperTest, ChildIgnoringTerminateIsKilledAndLateOutputIsDropped) {
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // An empty trap makes the shell ignore TERM, so it takes a kill to end the loop. The pid is
    // written before the first tick, so the file is complete once a tick has been seen.
    TaskWrapper wrapper(&controller,
                        {script(QStringLiteral("trap '' TERM; echo $$ > '%1'; "
                                               "while :; do echo tick; sleep 0.02; done")
                                    .arg(pidFile))});
    wrapper.startProcess();
    ASSERT_TRUE(spinUntil([&] { return controller.output.contains(QStringLiteral("tick")); }));
    wrapper.stopProcess();
    EXPECT_FALSE(wrapper.isRunning());
    EXPECT_TRUE(endsSoon(pidFile));
    const QStringList eventsAtStop = controller.events;
    spinFor(300);
    EXPECT_EQ(controller.events, eventsAtStop);
    EXPECT_EQ(controller.finishedCount, 1);
    // A second stop on a finished run has to be silent: no further output and no second finish.
    wrapper.stopProcess();
    EXPECT_EQ(controller.events, eventsAtStop);
}

TEST_F(TaskWrapperTest, ClearedControllerHearsNothingAndDestructionEndsTheChild) {
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    QStringList eventsAtClear;
    {
        // The pid file is written before "hello", and exec keeps that pid, so it names the sleep
        // that must be gone after the block.
        TaskWrapper wrapper(
            &controller,
            {script(QStringLiteral("echo $$ > '%1'; echo hello; exec sleep 30").arg(pidFile))});
        wrapper.startProcess();
        ASSERT_TRUE(spinUntil([&] { return processAlive(pidFile); }));
        // "hello" may or may not have been relayed by now; nothing may come after the clear.
        wrapper.clearController();
        eventsAtClear = controller.events;
        spinFor(100);
    }
    // value(0) yields an empty string for an empty list, so a missing start fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(eventsAtClear.value(0), QStringLiteral("started"));
    EXPECT_EQ(controller.events, eventsAtClear);
    EXPECT_FALSE(controller.events.contains(QStringLiteral("finished")));
    EXPECT_TRUE(endsSoon(pidFile));
}

// Nobody calls stopProcess here: leaving the block destroys the wrapper, which ends the child and
// still reports the finish. The outcome is Ran although the child was cut short.
TEST_F(TaskWrapperTest, DestroyingARunningRunnerFinishesTheRunOnce) {
    {
        TaskWrapper wrapper(&controller, {script(QStringLiteral("echo partial; exec sleep 30"))});
        wrapper.startProcess();
        ASSERT_TRUE(spinUntil([&] { return !controller.output.isEmpty(); }));
    }
    EXPECT_EQ(controller.output, QStringLiteral("partial\n"));
    EXPECT_EQ(controller.finishedCount, 1);
    EXPECT_EQ(controller.outcome, ProcessOutcome::Ran);
}

TEST_F(TaskWrapperTest, ProgramThatCannotStartIsReportedOnceAsProducingNothing) {
    const QString notExecutable = dir.filePath(QStringLiteral("plain.txt"));
    QFile plain(notExecutable);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("echo never\n");
    plain.close();
    // "sh" is on PATH but not in the working directory: names are never looked up on PATH.
    const QStringList programs = {QStringLiteral("/nonexistent/folder/Tarnel"), notExecutable,
                                  dir.path(), QStringLiteral("sh")};
    for (const QString& program : programs) {
        RecordingController fresh;
        test::LogCapture log;
        {
            TaskWrapper wrapper(&fresh, {program, QStringLiteral("/tmp/doc.sorvane")});
            wrapper.startProcess();
            ASSERT_TRUE(spinUntil([&] { return fresh.finishedCount > 0; }))
                << program.toStdString();
            spinFor(100);
        }
        // The reason for the failure travels as ordinary output between start and finish, so a
        // controller needs no separate callback for it.
        EXPECT_EQ(fresh.events, QStringList({"started", "output", "finished"}))
            << program.toStdString();
        EXPECT_TRUE(fresh.output.startsWith(QStringLiteral("Could not start %1: ").arg(program)))
            << fresh.output.toStdString();
        EXPECT_EQ(fresh.outcome, ProcessOutcome::FailedToStart);
        EXPECT_EQ(fresh.finishedCount, 1);
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST_F(TaskWrapperTest, AbortRightAfterAFailedLaunchStillReportsTheFailure) {
    test::LogCapture log;
    {
        TaskWrapper wrapper(&controller, {QStringLiteral("/nonexistent/Tarnel")});
        wrapper.startProcess();
        // Comes with no events spun since the start. The failure must be known when stopProcess
        // returns and must not be reported as a run that was stopped.
        wrapper.stopProcess();
        EXPECT_EQ(controller.outcome, ProcessOutcome::FailedToStart);
        EXPECT_TRUE(controller.output.contains(QStringLiteral("No such file or directory")))
            << controller.output.toStdString();
        spinFor(100);
    }
    // Checked after the wrapper is destroyed, so neither the events spun above nor the destructor
    // may add a second finish.
    EXPECT_EQ(controller.events, QStringList({"started", "output", "finished"}));
}

TEST_F(TaskWrapperTest, EmptyArgumentListIsALaunchFailure) {
    test::LogCapture log;
    TaskWrapper wrapper(&controller, {});
    wrapper.startProcess();
    // No events are spun before this check, so with no program to launch all three callbacks must
    // come from within startProcess.
    EXPECT_EQ(controller.events, QStringList({"started", "output", "finished"}));
    EXPECT_EQ(controller.outcome, ProcessOutcome::FailedToStart);
}

TEST_F(TaskWrapperTest, CharacterSplitBetweenWritesArrivesWhole) {
    // The pauses part the bytes of é (C3 | A9) and € (E2 82 | AC) into separate reads. The decoder
    // has to hold back C3 after "caf" and join it to the A9 that comes 0.3 s later.
    const QString output = runToEnd({script(
        QStringLiteral("printf 'caf\\303'; sleep 0.3; printf '\\251 \\342\\202'; sleep 0.3; "
                       "printf '\\254\\n'"))});
    EXPECT_EQ(output, QString::fromUtf8("café €\n"));
    EXPECT_GE(controller.chunks.size(), 2); // it did arrive in pieces
    for (const QString& chunk : controller.chunks)
        EXPECT_FALSE(chunk.isEmpty());
}

TEST_F(TaskWrapperTest, InvalidBytesShowAsReplacementAndReadingGoesOn) {
    // Byte FF (octal 377) never occurs in UTF-8 and becomes one replacement character without
    // stopping the reading. The lone C3 at the end could still be completed, so its replacement
    // can appear only once the stream has ended.
    const QString output = runToEnd({script(QStringLiteral("printf 'a\\377b\\n'; sleep 0.1; "
                                                           "echo after; printf 'end\\303'"))});
    EXPECT_EQ(output, QStringLiteral("a\uFFFDb\nafter\nend\uFFFD"));
}

TEST_F(TaskWrapperTest, ControllerErrorKeepsTheControllerForTheNextStop) {
    // The first finish throws, and the wrapper logs the message instead of letting it escape into
    // the event loop. It keeps the controller, so the next stop reports again and brings the count
    // to 2; that call succeeds, and a third stop changes nothing.
    controller.throwsOnFinish = 1;
    test::LogCapture log;
    TaskWrapper wrapper(&controller, {script(QStringLiteral("echo done"))});
    wrapper.startProcess();
    ASSERT_TRUE(spinUntil([&] { return controller.finishedCount > 0; }));
    EXPECT_TRUE(log.contains(QStringLiteral("Error: Data file Not Found.")));
    wrapper.stopProcess();
    EXPECT_EQ(controller.finishedCount, 2);
    EXPECT_EQ(controller.output, QStringLiteral("done\n")); // relayed once only
    wrapper.stopProcess();
    EXPECT_EQ(controller.finishedCount, 2);
}

// Pieces go through decode in order, then finish releases what is still held back. For F0, 9F, 98
// and "80!" the first three calls complete no character, and the fourth completes the emoji.
TEST(OutputDecoderTest, DecodesPiecesAsOneStream) {
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        QString expected;
    };
    const Case cases[] = {
        {"ascii", {"abc", "def"}, QStringLiteral("abcdef")},
        {"two-byte split", {"\xC3", "\xA9"}, QString::fromUtf8("é")},
        {"four-byte split thrice", {"\xF0", "\x9F", "\x98", "\x80!"}, QString::fromUtf8("😀!")},
        {"invalid byte", {"a\xFF", "b"}, QStringLiteral("a\uFFFDb")},
        {"unfinished at the end", {"x\xE2\x82"}, QStringLiteral("x\uFFFD")},
    };
    for (const Case& c : cases) {
        // A decoder carries unfinished bytes from call to call, so each case needs its own.
        OutputDecoder decoder;
        QString text;
        for (const QByteArray& piece : c.pieces)
            text += decoder.decode(piece);
        text += decoder.finish();
        EXPECT_EQ(text, c.expected) << c.name;
        // The first finish must also clear the held bytes: after "x", E2, 82 it gives one
        // replacement character, and a second call gives nothing.
        EXPECT_TRUE(decoder.finish().isEmpty()) << c.name;
    }
}

} // namespace
