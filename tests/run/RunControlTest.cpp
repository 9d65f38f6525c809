/*
 * Drives RunControl against real child processes, with small shell scripts as the engine and fakes
 * for the document, window, results reader and alerts. A run launches the engine, passes its
 * output to the status text, reads the results after a clean exit and adds a closing line with the
 * outcome. The tests follow that path and the ways it can break off, such as unsaved changes, a
 * stop, a second run or an engine that fails. Output and exit arrive as events, so a test spins
 * the event loop before checking them. The last tests cover finding the engine, parsing its
 * progress lines and the run's own directory.
 */
#include "run/RunControl.h"

#include "RunControlFakes.h"
#include "common/PrivateDirectory.h"
#include "run/EngineLocation.h"
#include "run/EngineProgress.h"
#include "run/LaunchedRun.h"
#include "run/RunFolder.h"
#include "run/TaskWrapper.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <sys/types.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Gives each test a saved, unedited document and an engine that succeeds, so a test changes only
// the part it is about.
class RunControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        document.path = dir.filePath(QStringLiteral("plant.sorvane"));
        control = std::make_unique<RunControl>(document, view, results, alerts);
        // The script prints its first argument, so the status text shows which document path the
        // engine received. useEngine() calls into control, which therefore has to exist by now.
        useEngine(engineScript(QStringLiteral("printf 'ran %s\\n' \"$1\"")));
    }

    // A fake engine: a small shell script in the test's folder.
    QString engineScript(const QString& body, const QString& name = QStringLiteral("Tarnel")) {
        // The counter gives each script a file of its own (Tarnel1, Tarnel2 and so on), so a test
        // can change engines during a run without overwriting the script that is being executed.
        const QString path = dir.filePath(name + QString::number(++scripts));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        // Closed before any launch: this flushes the text, and the system may refuse to execute a
        // file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void useEngine(const QString& path) {
        engine = path;
        // The locator reads the member when it is called, so a launch uses the engine set most
        // recently.
        control->setEngineLocator([this]() -> std::optional<QString> { return engine; });
    }

    // Processes events in rounds of up to 20 ms and checks the condition between them. The check
    // after the loop lets a condition met in the last round count; false means that the time ran
    // out.
    static bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // The end of the process is not yet the end of the run, because the results are read after it.
    // The animation must have stopped as well.
    bool runEnds() {
        return spinUntil([this] { return !control->isRunning() && !view.animating; });
    }
    // The pattern has to fit the whole text, and a dot also matches line breaks, so a leading .*
    // can stand for several lines of output. Callers escape literal text such as paths themselves.
    static bool matches(const QString& text, const QString& pattern) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .hasMatch();
    }

    QTemporaryDir dir;
    int scripts = 0;
    QString engine;
    FakeRunDocument document;
    FakeRunView view;
    FakeResultSteps results;
    ScriptedAlertPresenter alerts;
    // Declared last and so destroyed first, while the fakes it was built with still exist.
    std::unique_ptr<RunControl> control;
};

TEST_F(RunControlTest, RunWithoutUnsavedChangesLaunchesAtOnceWithEngineAndDocument) {
    LogCapture log;
    control->runSimulation();
    // Checked before any event is processed: with nothing to save, the launch happens inside
    // runSimulation() itself.
    ASSERT_NE(control->engineProcess(), nullptr);
    // The list starts with the program, so the engine is item 0 and the document item 1.
    EXPECT_EQ(control->engineProcess()->arguments(), QStringList({engine, document.path}));
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_EQ(document.saves, 0);
    EXPECT_EQ(control->state(), RunState::Running);
    EXPECT_EQ(view.buttonText(), QStringLiteral("Stop"));
    // The launch's own log line is a debug line, not one on standard error.
    EXPECT_FALSE(log.contains(QStringLiteral("Starting task.")));
    ASSERT_TRUE(runEnds());
    // The counts come from FakeResultSteps: its 1440 rows must appear as 1,440, and its 3 outputs
    // follow.
    EXPECT_TRUE(matches(
        view.status, QStringLiteral("ran ") + QRegularExpression::escape(document.path) +
                         "\nProcessing output…\nFinished in \\d+\\.\\d s: 1,440 rows, 3 outputs\n"))
        << view.status.toStdString();
    EXPECT_EQ(control->lastOutcome(), RunControl::Outcome::Finished);
}

TEST_F(RunControlTest, NormalRunShowsWholeOutputThenReadsTheRunItLaunched) {
    // One word goes to standard output and one to standard error, and both must reach the view.
    // The last words come just before the exit, where output still in the pipe could get lost. The
    // shell expands $TMPDIR, so the text names the directory the engine was given.
    useEngine(engineScript(
        QStringLiteral("echo one; echo two >&2; sleep 0.05; printf \"three $TMPDIR\"")));
    // The spies are attached before the launch, or the change to Running would be missed.
    QSignalSpy ended(control.get(), &RunControl::runEnded);
    QSignalSpy built(control.get(), &RunControl::resultsBuilt);
    QSignalSpy states(control.get(), &RunControl::stateChanged);
    control->runOrStop();
    EXPECT_TRUE(view.animating);
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(results.runs.size(), 1u);
    // The reference stays valid because results shares ownership of the run. That also keeps the
    // run's folder object, which takes an unpublished directory with it when it goes.
    const LaunchedRun& run = *results.runs.front();
    // The engine ran with the run's own directory as its temporary directory.
    ASSERT_TRUE(run.folder);
    // The last output had no line break: the reading's words start a line of their own.
    EXPECT_TRUE(view.status.startsWith(QStringLiteral("one\ntwo\nthree ") + run.folder->path() +
                                       "\nProcessing output…\nFinished in "))
        << view.status.toStdString();
    EXPECT_TRUE(QFileInfo(run.folder->path()).isDir());
    EXPECT_EQ(run.resultsPath(), PrivateDirectory::resultsPathUnder(run.folder->path()));
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_EQ(view.buttonText(), QStringLiteral("Run"));
    EXPECT_FALSE(view.animating);
    EXPECT_EQ(view.attentionRequests, 1);
    EXPECT_EQ(view.plotRedisplays, 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(built.count(), 1);
    // Running, then finishing while the results are read, then idle.
    ASSERT_EQ(states.count(), 3);
    EXPECT_EQ(states[0][0].value<RunState>(), RunState::Running);
    EXPECT_EQ(states[1][0].value<RunState>(), RunState::Finishing);
    EXPECT_EQ(states[2][0].value<RunState>(), RunState::Idle);
}

TEST_F(RunControlTest, UnsavedChangesAlertAnswers) {
    struct Case {
        const char* name;
        // When false the document has no path until a save succeeds, and the alert offers two
        // buttons where a saved document gets three.
        bool everSaved;
        // An index into the alert's buttons: 0 is Save, 1 is Cancel, 2 is Don't Save, and -1 is an
        // alert closed without a choice.
        int answer;
        bool saveSucceeds;
        int saves;
        bool launched;
        // Whether the status must say that the file as last saved was run, which is due when the
        // launch leaves out the unsaved changes.
        bool lastSavedNote;
    };
    // What decides after the answer is whether there is a file to run. A failed save of a document
    // with a path still launches, with the note; the same failure without a path launches nothing.
    // An answer that is not among the buttons, such as -1 or a 2 where there are two, counts as no
    // launch.
    const Case cases[] = {
        {"Save", true, 0, true, 1, true, false},
        {"Save that fails runs the file as last saved", true, 0, false, 1, true, true},
        {"Cancel", true, 1, true, 0, false, false},
        {"Don't Save", true, 2, true, 0, true, true},
        {"alert closed without an answer", true, -1, true, 0, false, false},
        {"never saved: Save", false, 0, true, 1, true, false},
        {"never saved: Save cancelled leaves nothing to run", false, 0, false, 1, false, false},
        {"never saved: Cancel", false, 1, true, 0, false, false},
        {"never saved: no third button to answer", false, 2, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no path, answer or status carries over. The control is
        // declared after its fakes and is therefore destroyed before them.
        FakeRunDocument doc;
        doc.edited = true;
        doc.saveSucceeds = c.saveSucceeds;
        if (c.everSaved)
            doc.path = document.path;
        else
            doc.pathAfterSave = document.path;
        FakeRunView v;
        FakeResultSteps steps;
        ScriptedAlertPresenter answers;
        answers.answerWith(c.answer);
        RunControl run(doc, v, steps, answers);
        run.setEngineLocator([this]() -> std::optional<QString> { return engine; });
        run.runSimulation();

        ASSERT_GE(answers.requests().size(), 1);
        const AlertRequest& asked = answers.requests().first();
        EXPECT_EQ(asked.messageText, QStringLiteral("The Sorvane Document has unsaved changes."));
        EXPECT_EQ(asked.informativeText, QStringLiteral("Save before running simulation?"));
        EXPECT_EQ(asked.buttons, c.everSaved ? QStringList({"Save", "Cancel", "Don't Save"})
                                             : QStringList({"Save", "Cancel"}));
        EXPECT_EQ(asked.modality, AlertModality::Application);
        EXPECT_EQ(doc.saves, c.saves);
        // A null engineProcess() means that nothing was ever launched by this control.
        EXPECT_EQ(run.engineProcess() != nullptr, c.launched);
        if (!c.launched) {
            // The untouched starting text shows that the status was not even cleared for a run
            // that did not happen.
            EXPECT_EQ(v.status, QStringLiteral("earlier text"));
            EXPECT_TRUE(steps.runs.empty());
            EXPECT_EQ(v.state, RunState::Idle);
        } else {
            EXPECT_TRUE(spinUntil([&] { return !run.isRunning() && !v.animating; }));
            EXPECT_EQ(v.status.contains(RunControl::lastSavedNote()), c.lastSavedNote)
                << v.status.toStdString();
            EXPECT_TRUE(v.status.contains(QStringLiteral("\nFinished in ")));
        }
    }
}

TEST_F(RunControlTest, StopShowsOutputSoFarThenTheClosingLineAndReadsNothing) {
    // exec puts sleep in the shell's own process, so ending the engine ends the sleep too. Without
    // it, the sleep could live on as a child that holds the output pipe open.
    useEngine(engineScript(QStringLiteral("echo partial; exec sleep 30")));
    control->runOrStop();
    // Without this wait the stop could come before the script has printed anything.
    ASSERT_TRUE(spinUntil([this] { return view.status.contains(QStringLiteral("partial")); }));
    EXPECT_EQ(view.buttonText(), QStringLiteral("Stop"));
    control->runOrStop(); // the button, now Stop
    // Checked without spinning the loop: the stop has to be complete when runOrStop() returns.
    EXPECT_FALSE(control->isRunning());
    EXPECT_TRUE(matches(view.status, QStringLiteral("partial\nAborted after \\d+\\.\\d s\n")))
        << view.status.toStdString();
    EXPECT_EQ(control->lastOutcome(), RunControl::Outcome::Stopped);
    EXPECT_TRUE(results.runs.empty());
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_FALSE(view.animating);
    EXPECT_EQ(view.attentionRequests, 1);
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(RunControlTest, RunDuringRunStopsTheOldRunQuietlyThenStartsTheNewOne) {
    useEngine(engineScript(QStringLiteral("echo first; exec sleep 30")));
    control->runSimulation();
    ASSERT_TRUE(spinUntil([this] { return view.status.contains(QStringLiteral("first")); }));
    const QString firstEngine = engine;
    // Whether the first runner is gone, rather than its address: a new runner may be given the
    // same address once the old one is freed.
    bool firstDestroyed = false;
    QObject::connect(control->engineProcess(), &QObject::destroyed, control.get(),
                     [&] { firstDestroyed = true; });

    useEngine(engineScript(QStringLiteral("echo second; exec sleep 30")));
    QString statusWhenOldRunEnded;
    // The status is copied at the moment the old run ends, because by the time runSimulation()
    // returns the new launch has emptied it. The connection stays, so the stop at the end of the
    // test writes the copy again, after it has been checked.
    QObject::connect(control.get(), &RunControl::runEnded, control.get(),
                     [&] { statusWhenOldRunEnded = view.status; });
    control->runSimulation();
    // The old run ended as stopped, without an alert and without reading anything, before the
    // new launch emptied the status view.
    EXPECT_TRUE(
        matches(statusWhenOldRunEnded, QStringLiteral("first\nAborted after \\d+\\.\\d s\n")))
        << statusWhenOldRunEnded.toStdString();
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(results.runs.empty());
    ASSERT_NE(control->engineProcess(), nullptr);
    // SetUp() made Tarnel1, so the old run used Tarnel2 and the new process must be running
    // Tarnel3.
    EXPECT_NE(control->engineProcess()->arguments().value(0), firstEngine);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_TRUE(control->isRunning());
    EXPECT_EQ(view.state, RunState::Running);
    EXPECT_TRUE(view.animating);
    ASSERT_TRUE(spinUntil([this] { return view.status.contains(QStringLiteral("second")); }));
    // Output of the old run that was still on its way must not turn up in the new run's status.
    EXPECT_FALSE(view.status.contains(QStringLiteral("first")));

    // The button shows Stop, so pressing it stops the run that is going on.
    control->runOrStop();
    EXPECT_FALSE(control->isRunning());
    EXPECT_TRUE(matches(view.status, QStringLiteral("second\nAborted after \\d+\\.\\d s\n")));
    EXPECT_EQ(view.state, RunState::Idle);
}

TEST_F(RunControlTest, MissingEngineGivesTheSheetAndChangesNothing) {
    LogCapture log;
    // A locator that finds nothing ends the attempt before a launch, so status, state and plot
    // must stay as they were.
    control->setEngineLocator([]() -> std::optional<QString> { return std::nullopt; });
    control->runOrStop();
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().first().messageText, QStringLiteral("Error"));
    EXPECT_EQ(alerts.requests().first().informativeText, QStringLiteral("Couldn't find Tarnel."));
    EXPECT_EQ(alerts.requests().first().buttons, QStringList({"OK"}));
    EXPECT_EQ(alerts.requests().first().modality, AlertModality::Sheet);
    EXPECT_TRUE(log.contains(QStringLiteral("Couldn't find Tarnel")));
    EXPECT_EQ(control->engineProcess(), nullptr);
    EXPECT_TRUE(results.runs.empty());
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
    EXPECT_EQ(view.plotRedisplays, 0);
    EXPECT_EQ(view.state, RunState::Idle);

    // The button still says Run; pressing it again tries again.
    control->runOrStop();
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
    EXPECT_EQ(view.attentionRequests, 0);
    // The presenter keeps its requests over both presses, so two means one alert for each press.
    EXPECT_EQ(alerts.requests().size(), 2);
}

TEST_F(RunControlTest, CancelInARunStartedWithTheButtonChangesNothing) {
    document.edited = true;
    // One queued answer for each of the two presses; both choose Cancel.
    alerts.answerWith(1);
    alerts.answerWith(1);
    control->runOrStop();
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_EQ(control->engineProcess(), nullptr);
    control->runOrStop();
    EXPECT_EQ(alerts.requests().size(), 2); // asked again
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
    EXPECT_TRUE(results.runs.empty());
    EXPECT_EQ(view.attentionRequests, 0);
}

TEST_F(RunControlTest, ResultsThatCannotBeReadEndTheRunAsFailedWithTheReason) {
    // Both rounds use the same control and view, so this also shows that a new run can start after
    // a failed one.
    for (const QString& failure : {QStringLiteral("the results file /tmp/nowhere/Tarnel.txt was "
                                                  "not found"),
                                   QStringLiteral("the results file holds 90 of the 135 rows")}) {
        SCOPED_TRACE(failure.toStdString());
        LogCapture log;
        // The engine itself exits cleanly here; the failure comes solely from reading what it
        // left.
        results.failure = failure;
        control->runSimulation();
        ASSERT_TRUE(runEnds());
        EXPECT_TRUE(matches(view.status, QStringLiteral(".*\nFailed after \\d+\\.\\d s: ") +
                                             QRegularExpression::escape(failure) + "\n"))
            << view.status.toStdString();
        EXPECT_EQ(control->lastOutcome(), RunControl::Outcome::Failed);
        EXPECT_EQ(view.state, RunState::Idle);
        EXPECT_FALSE(view.animating);
        EXPECT_TRUE(log.contains(QStringLiteral("No results were read: ") + failure));
    }
    // The run is over: the runner has let go of the document.
    const int attention = view.attentionRequests;
    control->engineProcess()->stopProcess();
    EXPECT_EQ(view.attentionRequests, attention);
    EXPECT_FALSE(view.status.contains(QStringLiteral("Stopped")));
}

TEST_F(RunControlTest, EngineFailureAlertsWithItsLastLinesAndReadsNothing) {
    struct Case {
        const char* name;
        QString script;
        // Expected both in the alert and in the closing line. The engine's own error line is
        // preferred, without its "Tarnel: error: " prefix; otherwise the exit status or the signal
        // is named.
        QString reason;
    };
    // In the signal case $$ is the shell's own process number. KILL cannot be caught, so the
    // engine ends by a signal and has no exit status to report.
    const Case cases[] = {
        {"error line and status",
         QStringLiteral("echo 'Read the document'; echo 'Tarnel: error: cannot read the model "
                        "document /m.xml: there is no such file' >&2; exit 1"),
         QStringLiteral("cannot read the model document /m.xml: there is no such file")},
        {"status alone", QStringLiteral("echo working; exit 3"),
         QStringLiteral("the engine exited with status 3")},
        {"signal", QStringLiteral("echo working; kill -KILL $$"),
         QStringLiteral("the engine was ended by a signal")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the count below belongs to this case alone. The list of runs read is not
        // cleared, and has to stay empty through all the cases.
        alerts.clear();
        useEngine(engineScript(c.script));
        control->runSimulation();
        ASSERT_TRUE(runEnds());
        EXPECT_TRUE(results.runs.empty()); // a failed run reads nothing
        ASSERT_EQ(alerts.requests().size(), 1);
        const AlertRequest& alert = alerts.requests().first();
        EXPECT_EQ(alert.messageText, RunControl::runFailedMessage());
        EXPECT_FALSE(alert.informativeText.contains(QStringLiteral("Tarnel.txt")));
        // The reason in the text, the engine's lines in the details.
        EXPECT_EQ(alert.informativeText, c.reason);
        // The engine's earlier output belongs in the details, while the text above them holds the
        // reason alone.
        EXPECT_TRUE(alert.detailedText.startsWith(QStringLiteral("The engine's last words:\n")))
            << alert.detailedText.toStdString();
        EXPECT_TRUE(alert.detailedText.contains(QStringLiteral("working")) ||
                    alert.detailedText.contains(QStringLiteral("Read the document")))
            << alert.detailedText.toStdString();
        EXPECT_TRUE(matches(view.status, QStringLiteral(".*\nFailed after \\d+\\.\\d s: ") +
                                             QRegularExpression::escape(c.reason) + "\n"))
            << view.status.toStdString();
        EXPECT_EQ(view.state, RunState::Idle);
    }
}

TEST_F(RunControlTest, LaunchThatFailsEndsWithTheReason) {
    // The file exists but has no execute permission, and the test's locator hands it out
    // unchecked. The failure therefore comes at the launch, so the run ends with a closing line,
    // unlike an engine that is not found, which leaves the status alone.
    const QString notExecutable = dir.filePath(QStringLiteral("Tarnel-plain"));
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    useEngine(notExecutable);
    control->runOrStop();
    ASSERT_TRUE(runEnds());
    EXPECT_TRUE(view.status.contains(QStringLiteral("Could not start")));
    EXPECT_TRUE(matches(view.status, QStringLiteral(".*\nFailed after \\d+\\.\\d s: the engine "
                                                    "could not be started\n")))
        << view.status.toStdString();
    EXPECT_TRUE(results.runs.empty());
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().first().messageText, RunControl::runFailedMessage());
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_FALSE(view.animating);
}

TEST_F(RunControlTest, UntitledDocumentIsNeverLaunchedWithoutAFile) {
    // The document is not marked as edited, so no alert gets in the way: the empty path alone has
    // to prevent the launch.
    document.path.clear();
    control->runSimulation();
    EXPECT_EQ(control->engineProcess(), nullptr);
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
}

TEST_F(RunControlTest, ProgressLinesDriveADeterminateBarWithElapsedAndEstimate) {
    // Split inside a line, as a pipe may deliver it.
    useEngine(engineScript(QStringLiteral(
        "printf 'Run 1 of 2\\nProgress: run 1 of 2, day 15 of 30, 15 of 6'; sleep 0.1; "
        "printf '0 rows\\n'; exec sleep 30")));
    control->runSimulation();
    ASSERT_TRUE(spinUntil([this] { return view.progressUpdates > 0; }));
    // The fraction comes from the rows, 15 of 60, and not from the days, where 15 of 30 would give
    // 0.5.
    EXPECT_DOUBLE_EQ(view.progress, 0.25);
    EXPECT_TRUE(matches(view.progressText, QStringLiteral("run 1 of 2, day 15 of 30 \u00b7 "
                                                          "\\d+\\.\\d s elapsed, about \\d+\\.\\d "
                                                          "s left")))
        << view.progressText.toStdString();
    // One update in all: neither the "Run 1 of 2" line nor the half line ending in "15 of 6" may
    // count as progress.
    EXPECT_EQ(view.progressUpdates, 1);
    control->abortSimulation();
    EXPECT_LT(view.progress, 0.0); // the bar is back at rest
}

TEST_F(RunControlTest, DestroyingTheControlStopsTheEngineWithoutCallingBack) {
    // $0 is the script's path, so the process number lands in a file beside it. exec keeps that
    // number for sleep, so it still names the running engine later.
    useEngine(engineScript(QStringLiteral("echo $$ > \"$0.pid\"; exec sleep 30")));
    control->runSimulation();
    const QString pidFile = engine + ".pid";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(pidFile); }));
    QFile pid(pidFile);
    // The shell creates the file before echo writes to it, so its existence does not yet mean that
    // the number is there.
    ASSERT_TRUE(spinUntil([&] { return pid.size() > 0; }));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid.readAll().trimmed().toInt();
    control.reset();
    // Signal 0 delivers nothing and just asks whether the process exists. An ended child that
    // nobody has waited for would still be found, so the engine must be both ended and reaped when
    // reset() returns.
    EXPECT_NE(::kill(child, 0), 0); // terminated
    EXPECT_TRUE(results.runs.empty());
    EXPECT_TRUE(view.animating); // nothing touched the window after the document went
    EXPECT_EQ(view.attentionRequests, 0);
}

TEST(EngineLocationTest, FindsOnlyAnExecutableFileInTheGivenFolders) {
    QTemporaryDir first, second;
    // Makes an empty file named Tarnel with the given permissions. Nothing is executed here, so
    // the content does not matter.
    const auto place = [](const QTemporaryDir& dir, QFile::Permissions permissions) {
        QFile file(dir.filePath(QStringLiteral("Tarnel")));
        file.open(QIODevice::WriteOnly);
        file.close();
        file.setPermissions(permissions);
        return file.fileName();
    };
    place(first, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(EngineLocation::findExecutableIn(QStringLiteral("Tarnel"), {first.path()}),
              std::nullopt);
    // The first folder still holds the file without execute permission, so the search has to pass
    // over it and go on to the next folder.
    const QString found = place(second, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(
        EngineLocation::findExecutableIn(QStringLiteral("Tarnel"), {first.path(), second.path()}),
        found);
    // A folder of that name is not an executable.
    QTemporaryDir third;
    // Directories normally carry the execute permission, so a check of that permission alone would
    // accept this one.
    QDir(third.path()).mkdir(QStringLiteral("Tarnel"));
    EXPECT_EQ(EngineLocation::findExecutableIn(QStringLiteral("Tarnel"), {third.path()}),
              std::nullopt);
}

TEST(EngineLocationTest, DefaultLookupIsBesideTheApplicationNeverOnThePath) {
    const auto found = EngineLocation::pathForAuxiliaryExecutable(QStringLiteral("sh"));
    EXPECT_EQ(found, std::nullopt); // /bin/sh is on PATH, not beside the test binary
    const auto engine = RunControl::defaultEnginePath();
    // The result is compared only when the engine has been built and this program runs from the
    // same directory; otherwise the lookup is called but its result is not checked.
    if (QFile::exists(QStringLiteral(SORVANE_BIN_DIR "/Tarnel")) &&
        QCoreApplication::applicationDirPath() == QStringLiteral(SORVANE_BIN_DIR)) {
        EXPECT_EQ(engine, QStringLiteral(SORVANE_BIN_DIR "/Tarnel"));
    }
}

} // namespace

namespace {

TEST(EngineProgressTest, ReadsProgressLinesAndNothingElse) {
    struct Case {
        const char* line;
        bool progress;
        double fraction;
        const char* description;
    };
    // The fraction comes from the last pair alone: run 3 of 12, day 20 of 30, 80 of 360 rows gives
    // 80/360, about 0.22. A total of zero gives 0 and no division. A count above its total, a unit
    // other than rows or steps, a run that is not a number, or leading spaces make the whole line
    // no progress line.
    const Case cases[] = {
        {"Progress: run 3 of 12, day 20 of 30, 80 of 360 rows", true, 80.0 / 360.0,
         "run 3 of 12, day 20 of 30"},
        {"Progress: run 1 of 1, day 1.5e+06 of 3e+06, 15 of 30 rows", true, 0.5,
         "day 1.5e+06 of 3e+06"},
        {"Progress: run 1 of 1, day 1 of 1, 0 of 0 rows", true, 0.0, "day 1 of 1"},
        // Steps done between rows, by the clock.
        {"Progress: run 1 of 1, day 41 of 271, 4031664 of 27000001 steps", true,
         4031664.0 / 27000001.0, "day 41 of 271"},
        {"Progress: run 1 of 1, day 1 of 2, 3 of 2 steps", false, 0, ""},
        {"Progress: run 1 of 1, day 1 of 2, 1 of 2 days", false, 0, ""},
        {"Progress: run 1 of 1, day 1 of 2, 3 of 2 rows", false, 0, ""}, // more than all
        {"Progress: run x of 1, day 1 of 2, 1 of 2 rows", false, 0, ""},
        {"Run 1 of 3: /World/Pump/rate = 1", false, 0, ""},
        {"  Progress: run 1 of 1, day 1 of 2, 1 of 2 rows", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto progress = EngineProgress::parse(QString::fromLatin1(c.line));
        // An assertion, so that a wrong verdict ends the test before the value is used.
        ASSERT_EQ(progress.has_value(), c.progress);
        if (!progress)
            continue;
        EXPECT_DOUBLE_EQ(progress->fraction(), c.fraction);
        EXPECT_EQ(progress->description(), QString::fromLatin1(c.description));
    }
}

TEST(EngineProgressTest, OutputInPiecesBecomesWholeLines) {
    OutputLines lines;
    EXPECT_TRUE(lines.take(QStringLiteral("Pro")).isEmpty());
    // The piece kept from the call before is joined on, so Pro and gress become Progress. A
    // carriage return before the line break is dropped, two breaks in a row give an empty line,
    // and the final Run is held back until its own break arrives.
    EXPECT_EQ(lines.take(QStringLiteral("gress\r\nRun 1\n\nRun")),
              QStringList({"Progress", "Run 1", ""}));
    EXPECT_EQ(lines.take(QStringLiteral(" 2\n")), QStringList({"Run 2"}));
}

TEST(RunFolderTest, ARunDirectoryGoesWithItsFolderUnlessPublished) {
    QString error;
    auto folder = RunFolder::create(&error);
    ASSERT_TRUE(folder) << error.toStdString();
    const QString path = folder->path();
    EXPECT_TRUE(QFileInfo(path).isDir());
    // No read permission for group or others, since the run's files lie in here.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_TRUE(folder->checkResultsDirectory(&error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder->resultsPath()).path()));
    // The folder was not published, so destroying the object has to remove the directory with what
    // is in it.
    folder.reset();
    EXPECT_FALSE(QFileInfo::exists(path));

    // Published twice at one place: the second replaces the first, and both outlive their
    // folders.
    const auto place = RunFolder::lastRunPath(QStringLiteral("/docs/pump.sorvane"));
    ASSERT_TRUE(place);
    // The place depends on the document, so runs of two documents do not replace each other.
    EXPECT_NE(*place, *RunFolder::lastRunPath(QStringLiteral("/docs/crop.sorvane")));
    for (const QByteArray& mark : {QByteArrayLiteral("first"), QByteArrayLiteral("second")}) {
        // Destroyed at the end of each round. Reading the mark after the loop therefore shows that
        // a published directory stays when its object goes.
        auto run = RunFolder::create();
        ASSERT_TRUE(run);
        ASSERT_TRUE(writeTestFile(run->path() + QStringLiteral("/mark"), mark));
        ASSERT_TRUE(run->publishAs(*place, &error)) << error.toStdString();
        // The object follows the move, so paths asked for after publishing point to the new place.
        EXPECT_EQ(run->path(), *place);
    }
    QFile mark(*place + QStringLiteral("/mark"));
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    EXPECT_EQ(mark.readAll(), QByteArrayLiteral("second"));
    // Nothing of the replaced run is left beside it.
    EXPECT_TRUE(QDir(QFileInfo(*place).path())
                    .entryList({QFileInfo(*place).fileName() + QStringLiteral(".old-*")},
                               QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
