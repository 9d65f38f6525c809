// Progress in the document window: the real engine on a slow single run fills a determinate bar
// with the time elapsed and left; a sweep of tens of thousands of runs keeps the log short.
#include "support/WindowParts.h"

#include "support/ScriptedAlertPresenter.h"
#include "support/WindowedDocument.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sorvane;
using sorvane::test::windowPart;

namespace {

// Polls `done` while turning this thread's event loop, for at most `ms` milliseconds. It is asked
// once more after the loop, so a condition met by the last events still counts even when the
// deadline has passed.
bool spinUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Members are destroyed in reverse order: the document first, then the scoped presenter, then the
// alerts it points to, and the directory last. Keep that order when adding members.
class RunProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(
            QFile::copy(QDir(QStringLiteral(SORVANE_EXAMPLES_DIR)).filePath("pump-model.xml"),
                        dir.filePath("pump-model.xml")));
    }
    // Writes a run file around `settings` and opens it in a window. The model path is relative, so
    // it finds the copy SetUp() put beside the file. A failed ASSERT returns from this helper
    // alone; the test itself goes on.
    void open(const QByteArray& settings) {
        QFile file(dir.filePath("run.sorvane"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"macintosh\"?>\n<Simulation>\n"
                   "<ModelPath>pump-model.xml</ModelPath>\n<Dimensions>{ 1, 1 }</Dimensions>\n"
                   "<StartDay>2001-01-01 00:00:00 +0000</StartDay>\n" +
                   settings + "</Simulation>\n");
        // Closing writes out the buffered text before the document reads the file by its name.
        file.close();
        document = test::WindowedDocument();
        QString error;
        ASSERT_TRUE(document->readFromFile(file.fileName(), &error)) << error.toStdString();
        document.makeWindow();
    }
    // Looks the bar up in the window, so open() has to come first.
    QProgressBar* bar() { return windowPart<QProgressBar>(document.window(), "progressIndicator"); }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    AlertService::ScopedPresenter scoped{&alerts};
    test::WindowedDocument document;
};

TEST_F(RunProgressTest, ASlowSingleRunFillsTheBarWithTimeLeft) {
    // A hundred million steps in ten rows: longer than the test waits.
    open("<StepsPerDay>100000</StepsPerDay>\n<RunLength>1000</RunLength>\n"
         "<ReportStep>10000000</ReportStep>\n");
    document->runSimulation();
    ASSERT_TRUE(document->run().control().isRunning());
    // Qt shows a busy bar when minimum and maximum are both 0, so a maximum above 0 marks a
    // determinate one.
    ASSERT_TRUE(spinUntil([&] { return bar()->maximum() > 0 && bar()->value() > 0; }))
        << document->run().view().statusText().toStdString();
    const int first = bar()->value();
    EXPECT_LT(first, bar()->maximum());
    // A report step is 10000000 / 100000 = 100 days, so ten rows from day 1 on end at day 901. The
    // alternatives are the three forms a duration can take.
    static const QRegularExpression text(
        QStringLiteral("^day \\d+ of 901 \u00b7 \\d+\\.\\d s elapsed, about "
                       "(\\d+\\.\\d s|\\d+ min \\d+ s|\\d+ h \\d+ min) left$"));
    EXPECT_TRUE(text.match(bar()->format()).hasMatch()) << bar()->format().toStdString();
    EXPECT_TRUE(bar()->isTextVisible());
    // It fills as the steps go on, before a single row is written; the log is left to the lines
    // that are not progress.
    ASSERT_TRUE(spinUntil([&] { return bar()->value() > first; }));
    EXPECT_FALSE(document->run().view().statusText().contains(QStringLiteral("Progress: ")));
    // No events are processed between this call and the checks below, so the run has to be over
    // and the bar hidden when stop() returns.
    document->run().stop();
    EXPECT_FALSE(document->run().control().isRunning());
    EXPECT_FALSE(bar()->isVisible());
}

TEST_F(RunProgressTest, AHugeSweepKeepsTheLogShort) {
    open("<StepsPerDay>1</StepsPerDay>\n<RunLength>1</RunLength>\n<ReportStep>1</ReportStep>\n");
    const QString engine = dir.filePath(QStringLiteral("engine"));
    QFile script(engine);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Prints 80000 run lines without a pause, then a message on standard error, and exits with 1
    // so that the run ends as failed.
    script.write("#!/bin/sh\necho 'Read run.sorvane'\n"
                 "awk 'BEGIN { for (i = 1; i <= 80000; i++) print \"Run \" i \" of 80000: /World/"
                 "Pump/rate = \" i }'\necho 'Tarnel: error: out of pumps' >&2\nexit 1\n");
    // The script has to be closed before it is started: the text may still be buffered, and Linux
    // refuses to execute a file that is open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    document->run().control().setEngineLocator(
        [engine]() -> std::optional<QString> { return engine; });
    document->runSimulation();
    ASSERT_TRUE(spinUntil([&] { return !document->run().control().isRunning(); }));
    document->run().view().flush();
    const QString log = document->run().view().statusText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Read run.sorvane\nRun 1 of 80000: ")))
        << log.left(300).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nRun 80000 of 80000: /World/Pump/rate = 80000\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Tarnel: error: out of pumps\n")));
    EXPECT_TRUE(log.contains(
        QRegularExpression(QStringLiteral("\\(\\d[\\d,]* \"Run K of N\" lines are "
                                          "left out of this log\\.\\)\nFailed after "))))
        << log.right(300).toStdString();
    // The first runs, then a line a second at most, then the last run.
    EXPECT_TRUE(log.contains(QStringLiteral("\nRun 20 of 80000: ")));
    // The opening line, 20 runs, the last run, the error, the note and the closing line make about
    // 25, which leaves room for some fifty seconds at a line a second.
    EXPECT_LT(log.count(QLatin1Char('\n')), 80);
}

} // namespace
