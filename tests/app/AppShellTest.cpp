/*
 * Drives the application through its controllers, with example documents copied to a temporary
 * folder, and checks opening, closing, saving, reverting, quitting and the lists and menus around
 * them. Alerts go to a scripted presenter that gives the answers a test has queued and records
 * each request, while the quit function only counts its calls, so the tests go on without a user
 * and without ending the process. Closed documents are deleted later through the event queue,
 * which tests deliver with processDeletions where it matters. The last test starts the built
 * programs themselves.
 */
#include "app/AppController.h"
#include "app/DocumentController.h"
#include "app/ExampleDocument.h"
#include "app/PreferencesPanel.h"
#include "app/RecentDocuments.h"
#include "app/ReleaseNotesWindow.h"
#include "app/StartWindow.h"
#include "common/PrivateDirectory.h"
#include "support/ScriptedAlertPresenter.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"
#include "window/DocumentWindowController.h"
#include "window/MyDocument.h"
#include "window/OutlineModel.h"
#include "window/SetupTableModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// Button positions in the question about an edited document. Alerts with other buttons are
// answered by position too, so the same number can mean something else there.
enum Answer { Save = 0, Cancel = 1, DontSave = 2 };

QString examples() {
    return QStringLiteral(SORVANE_EXAMPLES_DIR);
}

// A failed ASSERT returns from this helper alone; the caller goes on with the failure recorded.
// QFile::copy does not overwrite, so the folder must not have these names yet.
void copyInto(const QString& folder, const QStringList& names) {
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(QDir(examples()).filePath(name), QDir(folder).filePath(name)));
}

// Sets the modification time 30 seconds past the file's present one, so the change shows even
// where a file system keeps coarse times. The content stays as it was. The file has to be open for
// setFileTime to work.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified().addSecs(30),
                                 QFileDevice::FileModificationTime));
}

// Lets documents that were closed go, as the event loop would.
void processDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets its own folder, presenter and AppController. The order of the members matters:
// the presenter is installed before the AppController is built and, as destruction runs backwards,
// outlives it.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The list of recent documents is not part of the fixture, so entries from an earlier test
        // would otherwise be counted in this one.
        RecentDocuments::clear();
        copyInto(folder.path(),
                 {"pump.sorvane", "pump-model.xml", "plant.sorvane", "plant-model.xml"});
        // Counts the calls that would end the application, so that quit() can be tested inside the
        // running test program.
        documents().setQuitFunction([this] { ++quits; });
    }
    void TearDown() override {
        // A test may leave edited documents open. With their undo stacks clean and a Don't Save
        // answer ready, quitting does not stop at a question about them.
        for (MyDocument* document : documents().documents())
            document->undoStack().setClean();
        alerts.answerWith(DontSave);
        documents().quit();
        processDeletions();
    }

    DocumentController& documents() { return app.documentController(); }
    // Dereferences the result at once, so it is only for documents that are open in a window.
    DocumentWindowController& shown(MyDocument* document) {
        return *documents().windowOf(*document);
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    ScriptedAlertPresenter alerts{Cancel};
    AlertService::ScopedPresenter installed{&alerts};
    AppController app;
    int quits = 0;
};

TEST_F(AppShellTest, StartingWithNothingToOpenShowsOnlyTheStartWindow) {
    app.start({});
    EXPECT_TRUE(documents().documents().empty());
    ASSERT_NE(app.startWindow(), nullptr);
    EXPECT_TRUE(app.startWindow()->isVisible());
    EXPECT_FALSE(app.applicationShouldOpenUntitledFile());

    documents().newDocument();
    EXPECT_EQ(documents().documents().size(), 1u);
    // The start window is hidden, not deleted, so the controller still hands out a usable pointer
    // to it.
    EXPECT_FALSE(app.startWindow()->isVisible());
}

TEST_F(AppShellTest, DocumentsNamedOnTheCommandLineAreOpened) {
    app.start({path("pump.sorvane"), path("plant.sorvane")});
    // An ASSERT, because the lines below index the list.
    ASSERT_EQ(documents().documents().size(), 2u);
    EXPECT_EQ(app.startWindow(), nullptr);
    MyDocument* pump = documents().documents()[0];
    EXPECT_EQ(pump->fileName(), path("pump.sorvane"));
    EXPECT_TRUE(shown(pump).window()->isVisible());
    // Qt replaces [*] with an asterisk on screen while the window is modified; windowTitle()
    // returns the placeholder as it was set.
    EXPECT_EQ(shown(pump).window()->windowTitle(), "pump.sorvane[*]");
    EXPECT_EQ(pump->outlineModel().rowCount(), 1);
    // Opening it again brings the same document forward.
    EXPECT_EQ(documents().openDocument(path("pump.sorvane")), pump);
    // Bringing pump forward adds no document and, as the list below shows, does not move it ahead
    // of plant among the recent ones.
    EXPECT_EQ(documents().documents().size(), 2u);
    // The most recent first.
    EXPECT_EQ(RecentDocuments::paths(), (QStringList{path("plant.sorvane"), path("pump.sorvane")}));
}

TEST_F(AppShellTest, ADocumentThatFailsToOpenIsReportedWithItsNameAndReason) {
    QFile broken(path("broken.sorvane"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Well-formed XML whose model path names a file that the folder does not have. The second
    // argument is a document that does not exist at all, so two different failures are covered.
    broken.write("<Simulation><ModelPath>x</ModelPath></Simulation>");
    broken.close();
    app.start({path("broken.sorvane"), path("absent.sorvane")});
    EXPECT_TRUE(documents().documents().empty());
    ASSERT_EQ(alerts.requests().size(), 2);
    for (const AlertRequest& request : alerts.requests()) {
        EXPECT_EQ(request.modality, AlertModality::Application);
        EXPECT_FALSE(request.informativeText.isEmpty());
    }
    // The alerts come in the order of the arguments.
    EXPECT_TRUE(alerts.requests()[0].messageText.contains("broken.sorvane"));
    EXPECT_TRUE(alerts.requests()[1].messageText.contains("absent.sorvane"));
    // With nothing opened, the start window stands in.
    ASSERT_NE(app.startWindow(), nullptr);
    EXPECT_TRUE(app.startWindow()->isVisible());
}

TEST_F(AppShellTest, BecomingActiveRebuildsExactlyTheDocumentsWhoseModelChanged) {
    // A second copy of pump with the same file names in another folder. Only the full path tells
    // the two models apart, so a match by file name would rebuild one document too many.
    QTemporaryDir other;
    copyInto(other.path(), {"pump.sorvane", "pump-model.xml"});
    app.start(
        {path("pump.sorvane"), path("plant.sorvane"), QDir(other.path()).filePath("pump.sorvane")});
    ASSERT_EQ(documents().documents().size(), 3u);
    // One spy per document in opening order: 0 is pump, 1 is plant, 2 is the other pump. They are
    // attached after start(), so builds made while opening are not counted.
    std::vector<std::unique_ptr<QSignalSpy>> builds;
    for (MyDocument* document : documents().documents())
        builds.push_back(std::make_unique<QSignalSpy>(document, &MyDocument::modelTreeRebuilt));

    // Without a changed file, becoming active must rebuild nothing. It also leaves the spies at
    // zero for the counts that follow.
    app.applicationDidBecomeActive();
    for (const auto& spy : builds)
        EXPECT_EQ(spy->count(), 0);

    // Only the time of the file changes, not its text, so the rebuild expected here has to follow
    // from the modification time.
    touch(path("pump-model.xml"));
    app.applicationDidBecomeActive();
    const auto open = documents().documents();
    EXPECT_EQ(builds[0]->count(), 1);
    EXPECT_EQ(builds[1]->count(), 0);
    EXPECT_EQ(builds[2]->count(), 0);
    EXPECT_EQ(open[0]->outlineModel().rowCount(), 1);
}

TEST_F(AppShellTest, ClosingAnEditedDocumentAsksAndFollowsTheAnswer) {
    MyDocument* document = documents().openDocument(path("pump.sorvane"));
    ASSERT_NE(document, nullptr);
    // The edit is made in the document's dictionary, and the window's modified mark has to follow
    // it before a question on closing can be expected.
    document->theDictionary()->setValue("runLength", QStringLiteral("7"));
    ASSERT_TRUE(shown(document).window()->isWindowModified());

    // After Cancel, closeDocument returns false and both the document and its window stay as they
    // were.
    alerts.answerWith(Cancel);
    EXPECT_FALSE(documents().closeDocument(*document));
    ASSERT_EQ(alerts.requests().size(), 1);
    const AlertRequest& question = alerts.requests().first();
    EXPECT_EQ(question.buttons, (QStringList{"Save", "Cancel", "Don't Save"}));
    EXPECT_EQ(question.modality, AlertModality::Application);
    EXPECT_TRUE(question.messageText.contains("pump.sorvane"));
    EXPECT_EQ(documents().documents().size(), 1u);
    EXPECT_TRUE(shown(document).window()->isVisible());

    // Save writes the change and closes; reopening shows it.
    alerts.answerWith(Save);
    EXPECT_TRUE(documents().closeDocument(*document));
    // Lets the closed document be deleted, so the old pointer must not be used from here on.
    // Reopening then has to take runLength from the file.
    processDeletions();
    EXPECT_TRUE(documents().documents().empty());
    MyDocument* reopened = documents().openDocument(path("pump.sorvane"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->theDictionary()->text("runLength"), "7");

    // Don't Save closes and drops the change.
    reopened->theDictionary()->setValue("runLength", QStringLiteral("8"));
    alerts.answerWith(DontSave);
    EXPECT_TRUE(documents().closeDocument(*reopened));
    processDeletions();
    MyDocument* again = documents().openDocument(path("pump.sorvane"));
    // The 8 was never written, so the file still gives the 7 saved in the round before.
    EXPECT_EQ(again->theDictionary()->text("runLength"), "7");

    // An unedited document closes without a question.
    alerts.clear();
    EXPECT_TRUE(documents().closeDocument(*again));
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(AppShellTest, QuitAsksForEveryEditedDocumentAndStopsAtCancel) {
    app.start({path("pump.sorvane"), path("plant.sorvane")});
    // Both documents are edited, so a single quit has two questions to ask.
    for (MyDocument* document : documents().documents())
        document->theDictionary()->setValue("reportStep", QStringLiteral("5"));

    // Every question comes before any window closes: a Cancel for the second leaves both open.
    alerts.answerWith(DontSave);
    // Answers are used in the order they are queued: Don't Save goes to the first document, Cancel
    // to the second.
    alerts.answerWith(Cancel);
    EXPECT_FALSE(documents().quit());
    EXPECT_EQ(alerts.requests().size(), 2);
    EXPECT_EQ(quits, 0);
    // Delivers any waiting deletion first, so a document closed in spite of the Cancel would be
    // missing from the count below.
    processDeletions();
    ASSERT_EQ(documents().documents().size(), 2u);
    for (MyDocument* document : documents().documents())
        EXPECT_TRUE(shown(document).window()->isVisible());

    // Drops the requests recorded so far, so the count below belongs to this attempt alone. Both
    // questions come again, as the Don't Save given before the Cancel had no lasting effect.
    alerts.clear();
    alerts.answerWith(DontSave);
    alerts.answerWith(DontSave);
    EXPECT_TRUE(documents().quit());
    EXPECT_EQ(alerts.requests().size(), 2); // asked once each, not again as the windows close
    EXPECT_EQ(quits, 1);
    processDeletions();
    EXPECT_TRUE(documents().documents().empty());
}

TEST_F(AppShellTest, ClosingOrQuittingDuringARunAsksToStopItFirst) {
    app.start({path("pump.sorvane"), path("plant.sorvane")});
    ASSERT_EQ(documents().documents().size(), 2u);
    MyDocument* pump = documents().documents()[0];
    MyDocument* plant = documents().documents()[1];
    const QString slow = path("slow-engine");
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Stands in for an engine that runs far longer than the checks take. With exec the sleep takes
    // over the shell's process, so stopping that process leaves no child behind.
    script.write("#!/bin/sh\necho started\nexec sleep 30\n");
    // Closed before the run, because Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    // The shell has to read the script as well as the system execute it, so both permissions are
    // needed.
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The lambda holds its own copy of the path, since the document keeps the locator beyond this
    // statement.
    pump->run().control().setEngineLocator([slow]() -> std::optional<QString> { return slow; });
    pump->runSimulation();
    ASSERT_TRUE(pump->run().isRunning());
    // Plant is edited but not running, so a quit has to deal with both kinds of question at once.
    plant->theDictionary()->setValue("reportStep", QStringLiteral("5"));

    // Closing the running window: Cancel keeps it open and running.
    alerts.clear();
    // Position 1 is Cancel in this alert, which has only the buttons Stop and Close and Cancel.
    alerts.answerWith(1);
    EXPECT_FALSE(documents().closeDocument(*pump));
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().first().buttons, (QStringList{"Stop and Close", "Cancel"}));
    EXPECT_TRUE(alerts.requests().first().messageText.contains("pump.sorvane"));
    EXPECT_TRUE(pump->run().isRunning());

    // Quit asks about the running one and the edited one before closing either.
    alerts.clear();
    alerts.answerWith(0);      // Stop and Close
    alerts.answerWith(Cancel); // the edited plant
    EXPECT_FALSE(documents().quit());
    EXPECT_EQ(alerts.requests().size(), 2);
    // The run was not stopped when Stop and Close was chosen: answers take effect only after every
    // question has been passed, and the Cancel for plant ended the quit before that.
    EXPECT_TRUE(pump->run().isRunning());
    EXPECT_EQ(documents().documents().size(), 2u);

    alerts.clear();
    alerts.answerWith(0);
    alerts.answerWith(DontSave);
    EXPECT_TRUE(documents().quit());
    EXPECT_EQ(alerts.requests().size(), 2);
    // The earlier, cancelled quit added nothing, so this is the first call of the quit function.
    EXPECT_EQ(quits, 1);
    processDeletions();
    EXPECT_TRUE(documents().documents().empty());
    // Nothing of the runs is left behind.
    const auto privateDirectory = PrivateDirectory::path();
    // The optional is dereferenced in the next line, so the test must stop here if there is no
    // private directory.
    ASSERT_TRUE(privateDirectory);
    EXPECT_TRUE(QDir(*privateDirectory).entryList({"run-*"}, QDir::Dirs).isEmpty());
}

TEST_F(AppShellTest, SavingAnUntitledDocumentAsksWhereAndRevertRestoresTheFile) {
    const QString target = path("new.sorvane");
    // Takes the place of the save dialog and gives the untitled document its file name.
    documents().setSavePathChooser([&](MyDocument&) { return target; });
    MyDocument* document = documents().newDocument();
    EXPECT_EQ(shown(document).window()->windowTitle(), "Untitled[*]");
    // Numbering starts with the second untitled document; the first has no number.
    EXPECT_EQ(documents().newDocument()->displayName(), "Untitled 2");
    // The one row that the saved file will hold, which the check after the revert counts on.
    shown(document).addOrRemoveInitialization(TableSegment::Add);
    // A run saves the way Save does.
    ASSERT_TRUE(document->saveHandler());
    // The handler is called directly, so the way a run saves is tested without starting an engine.
    ASSERT_TRUE(document->saveHandler()(*document));
    EXPECT_EQ(document->fileName(), target);
    EXPECT_EQ(shown(document).window()->windowTitle(), "new.sorvane[*]");
    EXPECT_FALSE(shown(document).window()->isWindowModified());

    // A second row that is not saved. Reverting has to drop it, which takes the table from two
    // rows back to one.
    shown(document).addOrRemoveInitialization(TableSegment::Add);
    alerts.answerWith(0); // Revert
    ASSERT_TRUE(documents().revertDocument(*document));
    EXPECT_EQ(document->tableModel(SetupTableKind::Initializations).rowCount(), 1);
    EXPECT_FALSE(document->isDocumentEdited());

    // A save that cannot be written is reported and leaves the document edited.
    shown(document).addOrRemoveInitialization(TableSegment::Add);
    alerts.clear();
    // The folders on this path do not exist, so the file cannot be created.
    EXPECT_FALSE(documents().saveDocumentTo(*document, path("no/such/folder/x.sorvane")));
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_TRUE(document->isDocumentEdited());
}

// Searches the window's whole tree of children, so actions inside menus are found too. Returns the
// first match, or null.
QAction* actionWithShortcut(QWidget& window, const QKeySequence& sequence) {
    for (QAction* action : window.findChildren<QAction*>()) {
        // A standard key without a binding on this platform gives an empty sequence, which must
        // not match anything.
        if (!sequence.isEmpty() && action->shortcuts().contains(sequence))
            return action;
    }
    return nullptr;
}

TEST_F(AppShellTest, TheEditMenuUndoesAndRedoesWithTheUsualShortcuts) {
    MyDocument* document = documents().newDocument();
    DocumentWindow& window = *shown(document).window();
    QStringList menus;
    for (QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    // The ampersand marks the mnemonic letter and is part of the menu's text.
    EXPECT_TRUE(menus.contains("&File") && menus.contains("&Edit") && menus.contains("&Help"));

    shown(document).addOrRemoveStepper(TableSegment::Add);
    // Asked for as standard keys because the bindings differ between platforms; QKeySequence takes
    // the primary one.
    QAction* undo = actionWithShortcut(window, QKeySequence(QKeySequence::Undo));
    QAction* redo = actionWithShortcut(window, QKeySequence(QKeySequence::Redo));
    ASSERT_TRUE(undo && redo);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(document->tableModel(SetupTableKind::Steppers).rowCount(), 0);
    // The added row was the only change, so undoing it also clears the modified mark, and redo
    // sets it again.
    EXPECT_FALSE(window.isWindowModified());
    redo->trigger();
    EXPECT_EQ(document->tableModel(SetupTableKind::Steppers).rowCount(), 1);
    EXPECT_TRUE(window.isWindowModified());
    for (const char* keys : {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+W", "Ctrl+Q"})
        EXPECT_NE(actionWithShortcut(window, QKeySequence(QString::fromLatin1(keys))), nullptr)
            << keys;
}

TEST_F(AppShellTest, ReleaseNotesOpenANewWindowEachTime) {
    // The test owns both windows and deletes them at its end.
    std::unique_ptr<ReleaseNotesWindow> first(app.showReleaseNotes());
    std::unique_ptr<ReleaseNotesWindow> second(app.showReleaseNotes());
    // Both windows are still alive here, so two addresses mean two objects and not one that was
    // reused.
    ASSERT_NE(first.get(), second.get());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(first->browser()->source(), QUrl(ReleaseNotesWindow::pageUrl()));
    EXPECT_TRUE(first->browser()->toPlainText().contains("Release Notes"));
}

TEST_F(AppShellTest, PreferencesShowOnePanel) {
    app.preferences();
    PreferencesPanel* panel = app.preferencesPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    app.preferences();
    // The same pointer shows that the second call reused the panel instead of making another.
    EXPECT_EQ(app.preferencesPanel(), panel);
}

TEST_F(AppShellTest, ClearingTheRecentDocumentsEmptiesTheStartWindowsList) {
    MyDocument* pump = documents().openDocument(path("pump.sorvane"));
    ASSERT_NE(pump, nullptr);
    // Closing a document leaves its entry among the recent ones, so the start window has one to
    // show.
    ASSERT_TRUE(documents().closeDocument(*pump));
    processDeletions();
    app.start({});
    ASSERT_NE(app.startWindow(), nullptr);
    ASSERT_EQ(app.startWindow()->recentList()->count(), 1);

    app.preferences();
    auto* clear = app.preferencesPanel()->findChild<QPushButton*>("clearRecentButton");
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_TRUE(RecentDocuments::paths().isEmpty());
    // The start window was already there when the list was cleared, so it has to follow the change
    // without being made again.
    EXPECT_EQ(app.startWindow()->recentList()->count(), 0);

    // The Open Recent menu's Clear Menu does the same.
    documents().openDocument(path("plant.sorvane"));
    // Opening a document puts one entry back, so the menu's action has something to clear.
    ASSERT_EQ(app.startWindow()->recentList()->count(), 1);
    QAction* clearMenu = nullptr;
    // Actions in menus below the start window are its descendants, so the text is enough to find
    // this one.
    for (QAction* action : app.startWindow()->findChildren<QAction*>()) {
        if (action->text() == "Clear Menu")
            clearMenu = action;
    }
    ASSERT_NE(clearMenu, nullptr);
    clearMenu->trigger();
    EXPECT_TRUE(RecentDocuments::paths().isEmpty());
    EXPECT_EQ(app.startWindow()->recentList()->count(), 0);
}

TEST_F(AppShellTest, TheExampleDocumentIsFoundAndOpens) {
    const QString example = exampleDocumentPath();
    ASSERT_FALSE(example.isEmpty());
    EXPECT_TRUE(example.endsWith("pump.sorvane"));
    MyDocument* document = documents().openDocument(example);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->outlineModel().rowCount(), 1);
}

// Usage and version are text: both applications print them and end with 0 on a machine without
// a display.
TEST(AppShellHelp, PrintsUsageWithoutADisplay) {
    // Two programs with two options each make four processes; the trace names the one that failed.
    for (const char* program : {"sorvane", "ostra"}) {
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Takes away both display servers, and also any platform plugin such as offscreen set
            // for the tests, which would hide a need for a display.
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(SORVANE_BIN_DIR "/") + QString::fromLatin1(program),
                          {QString::fromLatin1(option)});
            ASSERT_TRUE(process.waitForFinished(20000));
            // The exit code means something only after a normal exit, not after a crash.
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
            // Comparing with a std::string compares the text and not the pointers. For the
            // version, two numbers joined by a dot are enough, such as 1.4.
            EXPECT_TRUE(option == std::string("--help")
                            ? out.contains("Usage:")
                            : out.contains(QRegularExpression(QStringLiteral("\\d+\\.\\d+"))))
                << out.toStdString();
        }
    }
}

} // namespace
} // namespace sorvane::test
