// The document window's status bar line: what the latest run, send or export came to.
#include "support/WindowParts.h"

#include "common/StatusLine.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/WindowedDocument.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sorvane;

namespace {

// Returns the result of one more done() call after the loop, so a condition that comes true during
// the last slice still counts, and false means the time ran out. Control code reports through Qt
// events, so a plain sleep here would keep a run from making progress.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Members are destroyed in reverse order: the document and its window go first, while the scripted
// presenter is still installed and the folder still exists. The scoped presenter holds a pointer
// to alerts, so it has to stay declared after it.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
        for (const char* file : {"pump.sorvane", "pump-model.xml"})
            ASSERT_TRUE(QFile::copy(examples.filePath(file), dir.filePath(file)));
        document = test::WindowedDocument();
        QString error;
        ASSERT_TRUE(document->readFromFile(dir.filePath("pump.sorvane"), &error))
            << error.toStdString();
        document.makeWindow();
    }
    // Waits for both the engine and the view's animation. With neither going it returns true at
    // once, so call it after the run has been started.
    bool runEnds() {
        return spinUntil([this] {
            return !document->run().control().isRunning() && !document->run().view().isAnimating();
        });
    }
    // What the window's status bar shows.
    QString shown() const { return document.window()->statusLineText(); }
    QString engineScript(const char* body) {
        const QString path = dir.filePath(QStringLiteral("engine"));
        QFile script(path);
        // The script is closed before it is run, so its bytes are flushed and the system does not
        // refuse to execute a file still open for writing.
        script.open(QIODevice::WriteOnly);
        script.write(QByteArray("#!/bin/sh\n") + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    AlertService::ScopedPresenter scoped{&alerts};
    test::WindowedDocument document;
};

// Patterns are anchored at both ends, so stray text fails the match, while the duration may vary.
// The log is compared without the note on unsaved changes: "Finished in 0.4 s: 90 rows, 2 outputs
// (run on ...)" is cut before " (run on".
TEST_F(StatusBarTest, HoldsEachRunsClosingLine) {
    struct Case {
        const char* name;
        const char* engine; // a script standing in for the engine; the real one when empty
        bool editFirst;     // unsaved changes, left out with Don't Save
        const char* pattern;
    };
    const Case cases[] = {
        {"a finished run", "", false, R"(^Finished in \d+\.\d s: 90 rows, 2 outputs$)"},
        {"a failed run, with the engine's reason", "echo 'Tarnel: error: no pump' >&2; exit 1",
         false, R"(^Failed after \d+\.\d s: no pump$)"},
        {"a run of the document as last saved", "", true,
         R"(^Finished in \d+\.\d s: 90 rows, 2 outputs \(run on the document as last saved, )"
         R"(without the unsaved changes\)$)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.engine) {
            const QString engine = engineScript(c.engine);
            // Captures the path by value, because the local string is gone by the time later code
            // may call the locator.
            document->run().control().setEngineLocator(
                [engine]() -> std::optional<QString> { return engine; });
        } else {
            // An empty locator undoes the one set by an earlier case; otherwise the third case
            // would run the failing script.
            document->run().control().setEngineLocator({});
        }
        if (c.editFirst) {
            document->theDictionary()->setValue(QStringLiteral("runLength"), QStringLiteral("7"));
            // The answer has to be in place before runSimulation, which raises the question.
            alerts.answerWith(QStringLiteral("Don't Save"));
        }
        document->runSimulation();
        if (c.editFirst) {
            // Checked before any events are spun here, so this is the text runSimulation itself
            // left behind.
            EXPECT_EQ(shown(), RunControl::lastSavedNote()) << "said while the run goes on";
        }
        ASSERT_TRUE(runEnds());
        EXPECT_TRUE(shown().contains(QRegularExpression(QString::fromUtf8(c.pattern))))
            << shown().toStdString();
        // The log still ends with the closing line too.
        EXPECT_TRUE(document->run().view().statusText().trimmed().endsWith(
            shown().section(QStringLiteral(" (run on"), 0, 0)));
    }
}

TEST_F(StatusBarTest, KeepsItsLineWhileMenusPassOver) {
    // A status tip shown and gone (as when the pointer crosses a menu) leaves the line in place.
    document->statusLine().show(QStringLiteral("Wrote pump-day.svg"));
    EXPECT_EQ(shown(), QStringLiteral("Wrote pump-day.svg"));
    QStatusBar* bar = document.window()->statusBar();
    // A temporary message covers a QStatusBar's ordinary widgets until it is cleared, so a line
    // kept as such a message would be lost here.
    bar->showMessage(QStringLiteral("Runs the simulation"));
    bar->clearMessage();
    EXPECT_EQ(shown(), QStringLiteral("Wrote pump-day.svg"));
    // Found by object name, so renaming the label in the window breaks this lookup.
    auto* label = document.window()->findChild<QWidget*>(QStringLiteral("statusLine"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->toolTip(), QStringLiteral("Wrote pump-day.svg"));
    document->statusLine().clear();
    EXPECT_TRUE(shown().isEmpty());
}

TEST(StatusLineWordsTest, SentLineCountsFiles) {
    EXPECT_EQ(DocumentRun::sentLine(1), QStringLiteral("Sent 1 file to Ostra"));
    EXPECT_EQ(DocumentRun::sentLine(3), QStringLiteral("Sent 3 files to Ostra"));
}

} // namespace
