// A run that does not finish stays among its document's runs, and Resume starts the engine on
// it again, told to resume; finished runs make the stopped ones old.
#include "run/RunControl.h"

#include "RunControlFakes.h"
#include "run/RunFolder.h"
#include "run/TaskWrapper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A fake engine that leaves what a stopped engine leaves (a journal), then says where it ran.
const char* stoppingEngine = "mkdir -m 700 -p \"$TMPDIR/sorvane-$(id -u)\"\n"
                             "touch \"$TMPDIR/sorvane-$(id -u)/Tarnel.journal\"\n"
                             "echo \"resume=$TARNEL_RESUME tmp=$TMPDIR\"\n"
                             "echo 'Tarnel: error: stopped on request' >&2\nexit 1";

// A shell script takes the engine's place, and fakes take that of the document, view, results and
// alerts. SetUp installs the script that stops short; a test calls useEngine() to swap in another
// before its next run.
class RunResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        document.path = dir.filePath(QStringLiteral("sweep.sorvane"));
        control = std::make_unique<RunControl>(document, view, results, alerts);
        useEngine(QString::fromLatin1(stoppingEngine));
    }
    // Kept runs outlive the RunControl and are found again by document path, so they are removed
    // by that path here.
    void TearDown() override { RunFolder::removeStoppedRuns(document.path); }

    // The counter gives each script a new name (Tarnel1, then Tarnel2), so an earlier one is not
    // overwritten. The file is closed before it can be started, since Linux refuses to execute a
    // file that is open for writing.
    void useEngine(const QString& body) {
        const QString path = dir.filePath(QStringLiteral("Tarnel%1").arg(++scripts));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        control->setEngineLocator([path]() -> std::optional<QString> { return path; });
    }
    // Gives the run up to 10 seconds, handling events so that the end of the engine can be
    // noticed. It also waits for the view's animation, but the result speaks of the run alone.
    bool runEnds() {
        QDeadlineTimer deadline(10000);
        while ((control->isRunning() || view.animating) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !control->isRunning();
    }
    // The folder the latest run was started in.
    QString lastFolder() const {
        // The last "tmp=" belongs to the latest run, even if the status holds the output of
        // several. Adding 4 skips the mark itself, and the text up to the line's end is the path.
        const qsizetype at = view.status.lastIndexOf(QStringLiteral("tmp="));
        return view.status.mid(at + 4).section(QLatin1Char('\n'), 0, 0);
    }

    QTemporaryDir dir;
    int scripts = 0;
    FakeRunDocument document;
    FakeRunView view;
    FakeResultSteps results;
    ScriptedAlertPresenter alerts;
    // Declared last so that it is destroyed first, while the document, view, results and alerts
    // handed to it still exist.
    std::unique_ptr<RunControl> control;
};

TEST_F(RunResumeTest, AStoppedRunIsKeptAndResumedInItsOwnFolder) {
    EXPECT_FALSE(control->canResume());
    control->runSimulation();
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(control->lastOutcome(), RunControl::Outcome::Failed);
    EXPECT_TRUE(view.status.contains(QStringLiteral("resume=0 "))) << view.status.toStdString();
    const QString stopped = lastFolder();
    ASSERT_TRUE(QFileInfo(stopped).isDir()) << stopped.toStdString();
    EXPECT_TRUE(control->canResume());

    alerts.clear();
    control->resumeSimulation();
    ASSERT_TRUE(runEnds());
    // The same path printed with resume=1 shows that the engine went back to the kept folder and
    // not to a new one.
    EXPECT_TRUE(view.status.contains(QStringLiteral("resume=1 tmp=") + stopped))
        << view.status.toStdString();
    // Still not finished, it stays for the next resume.
    EXPECT_TRUE(QFileInfo(stopped).isDir());
    EXPECT_TRUE(control->canResume());

    // A run that finishes makes the stopped one old.
    useEngine(QStringLiteral("echo done"));
    control->runSimulation();
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(control->lastOutcome(), RunControl::Outcome::Finished);
    EXPECT_FALSE(QFileInfo(stopped).exists());
    EXPECT_FALSE(control->canResume());
}

TEST_F(RunResumeTest, AFailureBeforeAnyRunLeavesNothingToResume) {
    // This script fails too but leaves no journal, so a failure alone must not offer a resume.
    useEngine(QStringLiteral("echo 'Tarnel: error: no model' >&2; exit 1"));
    control->runSimulation();
    ASSERT_TRUE(runEnds());
    ASSERT_EQ(control->lastOutcome(), RunControl::Outcome::Failed);
    EXPECT_FALSE(control->canResume());

    alerts.clear();
    control->resumeSimulation();
    EXPECT_EQ(control->state(), RunState::Idle);
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().front().informativeText, RunControl::nothingToResumeMessage());
}

TEST_F(RunResumeTest, ARunGoingOnIsNeverTakenForOneToResume) {
    std::unique_ptr<RunFolder> going = RunFolder::createForDocument(document.path);
    ASSERT_TRUE(going);
    QDir().mkpath(going->path() + QStringLiteral("/sorvane-%1").arg(::getuid()));
    QFile::setPermissions(going->path() + QStringLiteral("/sorvane-%1").arg(::getuid()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile journal(going->path() + QStringLiteral("/sorvane-%1/Tarnel.journal").arg(::getuid()));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    // While its RunFolder object lives, the folder counts as in use, journal or not: the search
    // passes over it and the removal leaves it on disk.
    EXPECT_FALSE(RunFolder::resumable(document.path));
    RunFolder::removeStoppedRuns(document.path);
    EXPECT_TRUE(QFileInfo(going->path()).isDir());
    // Marked before the object is released, so that the folder outlasts it. The path is copied out
    // first because going is null after reset().
    going->keepForResume();
    const QString path = going->path();
    going.reset(); // no longer in use
    const std::unique_ptr<RunFolder> found = RunFolder::resumable(document.path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), path);
}

} // namespace
