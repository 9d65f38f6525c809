#include "run/RunControl.h"

#include "RunControlFakes.h"
#include "results/FileNotFoundException.h"
#include "run/EngineLocation.h"
#include "run/TaskWrapper.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <sys/types.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

class RunControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        document.path = dir.filePath(QStringLiteral("plant.sorvane"));
        control = std::make_unique<RunControl>(document, view, results, alerts);
        useEngine(engineScript(QStringLiteral("printf 'ran %s\\n' \"$1\"")));
    }

    // A fake engine: a small shell script in the test's folder.
    QString engineScript(const QString& body, const QString& name = QStringLiteral("Tarnel")) {
        const QString path = dir.filePath(name + QString::number(++scripts));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void useEngine(const QString& path) {
        engine = path;
        control->setEngineLocator([this]() -> std::optional<QString> { return engine; });
    }

    static bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    bool runEnds() {
        return spinUntil([this] { return !control->isRunning() && !view.animating; });
    }
    // Clicks the start/stop button: it toggles, then its action runs.
    void clickButton() {
        view.buttonOn = !view.buttonOn;
        control->simulationStartOrAbort();
    }

    QTemporaryDir dir;
    int scripts = 0;
    QString engine;
    FakeRunDocument document;
    FakeRunView view;
    FakeResultSteps results;
    AnsweringAlerts alerts;
    std::unique_ptr<RunControl> control;
};

TEST_F(RunControlTest, RunWithoutUnsavedChangesLaunchesAtOnceWithEngineAndDocument) {
    LogCapture log;
    control->runSimulation();
    ASSERT_NE(control->searchTask(), nullptr);
    EXPECT_EQ(control->searchTask()->arguments(), QStringList({engine, document.path}));
    EXPECT_TRUE(alerts.requests.isEmpty());
    EXPECT_EQ(document.saves, 0);
    EXPECT_TRUE(view.buttonOn);
    EXPECT_TRUE(log.contains(QStringLiteral("Starting task.")));
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(view.status, QStringLiteral("ran ") + document.path + "\nProcessing output\u2026");
}

TEST_F(RunControlTest, NormalRunShowsWholeOutputThenBuildsResultsInOrder) {
    useEngine(engineScript(QStringLiteral("echo one; echo two >&2; sleep 0.05; printf three")));
    QSignalSpy ended(control.get(), &RunControl::runEnded);
    QSignalSpy built(control.get(), &RunControl::resultsBuilt);
    view.buttonOn = true; // as the click left it
    control->simulationStartOrAbort();
    EXPECT_TRUE(view.animating);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(view.status, QStringLiteral("one\ntwo\nthree") + RunControl::processingOutputText());
    EXPECT_EQ(view.status.back(), QChar(0x2026));
    EXPECT_EQ(results.steps, QStringList({"clear", "independent", "dependent", "data"}));
    EXPECT_FALSE(view.buttonOn);
    EXPECT_FALSE(view.animating);
    EXPECT_EQ(view.attentionRequests, 1);
    EXPECT_EQ(view.plotRedisplays, 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(built.count(), 1);
}

TEST_F(RunControlTest, UnsavedChangesAlertAnswers) {
    struct Case {
        const char* name;
        int answer;
        bool saveSucceeds;
        int saves;
        bool launched;
    };
    const Case cases[] = {
        {"Save", 0, true, 1, true},
        {"Save that fails still runs", 0, false, 1, true},
        {"Cancel", 1, true, 0, false},
        {"Don't Save", 2, true, 0, true},
        {"alert closed without an answer", -1, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRunDocument doc;
        doc.edited = true;
        doc.saveSucceeds = c.saveSucceeds;
        doc.path = document.path;
        FakeRunView v;
        FakeResultSteps steps;
        AnsweringAlerts answers;
        answers.answers = {c.answer};
        RunControl run(doc, v, steps, answers);
        run.setEngineLocator([this]() -> std::optional<QString> { return engine; });
        run.runSimulation();

        ASSERT_EQ(answers.requests.size(), 1);
        const AlertRequest& asked = answers.requests.first();
        EXPECT_EQ(asked.messageText, QStringLiteral("The Sorvane Document has unsaved changes."));
        EXPECT_EQ(asked.informativeText, QStringLiteral("Save before running simulation?"));
        EXPECT_EQ(asked.buttons, QStringList({"Save", "Cancel", "Don't Save"}));
        EXPECT_EQ(asked.modality, AlertModality::Application);
        EXPECT_EQ(doc.saves, c.saves);
        EXPECT_EQ(run.searchTask() != nullptr, c.launched);
        if (!c.launched) {
            EXPECT_EQ(v.status, QStringLiteral("earlier text"));
            EXPECT_TRUE(steps.steps.isEmpty());
        } else {
            EXPECT_TRUE(spinUntil([&] { return !run.isRunning() && !v.animating; }));
            EXPECT_TRUE(v.status.endsWith(RunControl::processingOutputText()));
        }
    }
}

TEST_F(RunControlTest, AbortShowsOutputSoFarThenAbortedAndBuildsNothing) {
    useEngine(engineScript(QStringLiteral("echo partial; exec sleep 30")));
    clickButton();
    ASSERT_TRUE(spinUntil([this] { return view.status.contains(QStringLiteral("partial")); }));
    clickButton(); // off: abort
    EXPECT_TRUE(control->isAborted());
    EXPECT_FALSE(control->isRunning());
    EXPECT_EQ(view.status, QStringLiteral("partial\nAborted"));
    EXPECT_EQ(results.steps, QStringList({"clear"}));
    EXPECT_FALSE(view.buttonOn);
    EXPECT_FALSE(view.animating);
    EXPECT_EQ(view.attentionRequests, 1);
}

TEST_F(RunControlTest, RunDuringRunFinishesTheOldRunThenStartsTheNewOne) {
    useEngine(engineScript(QStringLiteral("echo first; exec sleep 30")));
    control->runSimulation();
    ASSERT_TRUE(spinUntil([this] { return view.status.contains(QStringLiteral("first")); }));
    // Whether the first runner is gone, rather than its address: a new runner may be given the
    // same address once the old one is freed.
    bool firstDestroyed = false;
    QObject::connect(control->searchTask(), &QObject::destroyed, control.get(),
                     [&] { firstDestroyed = true; });

    useEngine(engineScript(QStringLiteral("echo second; exec sleep 30")));
    QString statusWhenOldRunEnded;
    QObject::connect(control.get(), &RunControl::runEnded, control.get(),
                     [&] { statusWhenOldRunEnded = view.status; });
    control->runSimulation();
    // The old run went through an ordinary finish, its results read, before the new launch
    // emptied the status view.
    EXPECT_EQ(statusWhenOldRunEnded,
              QStringLiteral("first\n") + RunControl::processingOutputText());
    EXPECT_EQ(results.steps, QStringList({"clear", "clear", "independent", "dependent", "data"}));
    EXPECT_TRUE(firstDestroyed);
    EXPECT_NE(control->searchTask(), nullptr);
    EXPECT_TRUE(control->isRunning());
    EXPECT_TRUE(view.buttonOn);
    EXPECT_TRUE(view.animating);
    ASSERT_TRUE(spinUntil([this] { return view.status.contains(QStringLiteral("second")); }));
    EXPECT_FALSE(view.status.contains(QStringLiteral("first")));

    // The button is on, so pressing it aborts the run that is going on.
    clickButton();
    EXPECT_FALSE(control->isRunning());
    EXPECT_EQ(view.status, QStringLiteral("second\nAborted"));
    EXPECT_FALSE(view.buttonOn);
}

TEST_F(RunControlTest, MissingEngineGivesTheSheetAndChangesNothing) {
    LogCapture log;
    control->setEngineLocator([]() -> std::optional<QString> { return std::nullopt; });
    clickButton();
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests.first().messageText, QStringLiteral("Error"));
    EXPECT_EQ(alerts.requests.first().informativeText, QStringLiteral("Couldn't find Tarnel."));
    EXPECT_EQ(alerts.requests.first().buttons, QStringList({"OK"}));
    EXPECT_EQ(alerts.requests.first().modality, AlertModality::Sheet);
    EXPECT_TRUE(log.contains(QStringLiteral("Couldn't find Tarnel")));
    EXPECT_EQ(control->searchTask(), nullptr);
    EXPECT_TRUE(results.steps.isEmpty());
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
    EXPECT_EQ(view.plotRedisplays, 0);
    EXPECT_TRUE(view.buttonOn); // as the click left it

    // Pressing the button again turns it off and changes nothing else.
    clickButton();
    EXPECT_FALSE(view.buttonOn);
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
    EXPECT_EQ(view.attentionRequests, 0);
    EXPECT_EQ(alerts.requests.size(), 1);
}

TEST_F(RunControlTest, CancelInARunStartedWithTheButtonThenButtonAgainChangesNothing) {
    document.edited = true;
    alerts.answers = {1};
    clickButton();
    EXPECT_TRUE(view.buttonOn);
    EXPECT_EQ(control->searchTask(), nullptr);
    clickButton();
    EXPECT_FALSE(view.buttonOn);
    EXPECT_EQ(view.status, QStringLiteral("earlier text"));
    EXPECT_TRUE(results.steps.isEmpty());
    EXPECT_EQ(view.attentionRequests, 0);
}

TEST_F(RunControlTest, MissingResultsFileEndsTheRunCleanly) {
    LogCapture log;
    results.throwOnDependent = [] {
        throw FileNotFoundException(QStringLiteral("/tmp/nowhere/Tarnel.txt"));
    };
    clickButton();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(results.steps, QStringList({"clear", "independent", "withdraw"}));
    EXPECT_TRUE(view.status.contains(RunControl::processingOutputText() +
                                     "\nNo results were read: the results file "
                                     "/tmp/nowhere/Tarnel.txt was not found."));
    EXPECT_FALSE(view.buttonOn);
    EXPECT_FALSE(view.animating);
    EXPECT_EQ(view.attentionRequests, 1);
    // The run is over: the runner has let go of the document.
    control->searchTask()->stopProcess();
    EXPECT_EQ(view.attentionRequests, 1);
    EXPECT_FALSE(view.status.contains(RunControl::abortedText()));
}

TEST_F(RunControlTest, FailingResultStepWithdrawsAndSaysWhy) {
    for (const QString& failing : {QStringLiteral("independent"), QStringLiteral("data")}) {
        SCOPED_TRACE(failing.toStdString());
        results.steps.clear();
        results.failingStep = failing;
        control->runSimulation();
        ASSERT_TRUE(runEnds());
        EXPECT_EQ(results.steps.last(), QStringLiteral("withdraw"));
        EXPECT_TRUE(view.status.endsWith(QStringLiteral("\nNo results were read: ") + failing +
                                         " failed."));
        EXPECT_FALSE(view.buttonOn);
    }
}

TEST_F(RunControlTest, LaunchThatFailsEndsWithTheReason) {
    const QString notExecutable = dir.filePath(QStringLiteral("Tarnel-plain"));
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    useEngine(notExecutable);
    clickButton();
    ASSERT_TRUE(runEnds());
    EXPECT_TRUE(view.status.contains(QStringLiteral("Could not start")));
    EXPECT_TRUE(view.status.endsWith(
        QStringLiteral("No results were read: the engine could not be started.")));
    EXPECT_FALSE(view.status.contains(RunControl::processingOutputText()));
    EXPECT_TRUE(results.built().isEmpty());
    EXPECT_FALSE(view.buttonOn);
    EXPECT_FALSE(view.animating);
}

TEST_F(RunControlTest, UntitledDocumentLaunchesTheEngineWithoutArguments) {
    document.path.clear();
    control->runSimulation();
    EXPECT_EQ(control->searchTask()->arguments(), QStringList({engine}));
    ASSERT_TRUE(runEnds());
}

TEST_F(RunControlTest, DestroyingTheControlStopsTheEngineWithoutCallingBack) {
    useEngine(engineScript(QStringLiteral("echo $$ > \"$0.pid\"; exec sleep 30")));
    control->runSimulation();
    const QString pidFile = engine + ".pid";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(pidFile); }));
    QFile pid(pidFile);
    ASSERT_TRUE(spinUntil([&] { return pid.size() > 0; }));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid.readAll().trimmed().toInt();
    control.reset();
    EXPECT_NE(::kill(child, 0), 0); // terminated
    EXPECT_TRUE(results.built().isEmpty());
    EXPECT_TRUE(view.animating); // nothing touched the window after the document went
    EXPECT_EQ(view.attentionRequests, 0);
}

TEST(EngineLocationTest, FindsOnlyAnExecutableFileInTheGivenFolders) {
    QTemporaryDir first, second;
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
    const QString found = place(second, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(
        EngineLocation::findExecutableIn(QStringLiteral("Tarnel"), {first.path(), second.path()}),
        found);
    // A folder of that name is not an executable.
    QTemporaryDir third;
    QDir(third.path()).mkdir(QStringLiteral("Tarnel"));
    EXPECT_EQ(EngineLocation::findExecutableIn(QStringLiteral("Tarnel"), {third.path()}),
              std::nullopt);
}

TEST(EngineLocationTest, DefaultLookupIsBesideTheApplicationNeverOnThePath) {
    const auto found = EngineLocation::pathForAuxiliaryExecutable(QStringLiteral("sh"));
    EXPECT_EQ(found, std::nullopt); // /bin/sh is on PATH, not beside the test binary
    const auto engine = RunControl::defaultEnginePath();
    if (QFile::exists(QStringLiteral(SORVANE_BIN_DIR "/Tarnel")) &&
        QCoreApplication::applicationDirPath() == QStringLiteral(SORVANE_BIN_DIR)) {
        EXPECT_EQ(engine, QStringLiteral(SORVANE_BIN_DIR "/Tarnel"));
    }
}

} // namespace
