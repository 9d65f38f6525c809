/*
 * Checks the run commands of a document window, from a toolbar on its own to whole engine runs and
 * the handing of their results to Ostra. The window tests copy an example document into a
 * temporary folder, open it, and then act through actions, the button, shortcuts or the document
 * itself. Runs report through the event loop, so a test has to spin it until the run and its
 * animation are over before it reads results. Shell scripts take the engine's place where a run
 * must last or print a lot, and a local server on a thread can take Ostra's. Alerts go to a
 * scripted presenter, whose answer must be set before the command that asks.
 */
#include "run/RunToolbar.h"
#include "support/WindowParts.h"

#include "common/PrivateDirectory.h"
#include "document/SimulationFile.h"
#include "run/CommandAvailability.h"
#include "run/LaunchedRun.h"
#include "run/OstraClient.h"
#include "run/OstraLauncher.h"
#include "run/RunControl.h"
#include "run/RunFolder.h"
#include "run/RunProvenance.h"
#include "support/LogCapture.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/WindowedDocument.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QtEndian>

#include "window/RunInfoSheet.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>

#include <csignal>

using namespace sorvane;
using sorvane::test::windowPart;

namespace {

// Polls the condition between short passes of the event loop, for up to 20 seconds unless told
// otherwise. The condition is asked once more at the end, so one that came true in the last pass
// counts even if the deadline has gone by.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Opening for writing creates an empty file, or empties one already there; the destructor closes
// it. The path is returned so that a file can be made and named in one expression.
QString touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

// A null path leaves the key out of the row altogether, which isNull() can tell from a path that
// is merely empty.
Row outputRow(const QString& outputPath) {
    Row row;
    row.insert(QStringLiteral("portPath"), QStringLiteral("/World/Plant/level"));
    if (!outputPath.isNull())
        row.insert(QStringLiteral("outputPath"), outputPath);
    return row;
}

TEST(RunToolbarTest, AvailabilityTable) {
    QTemporaryDir dir;
    QTemporaryDir folder;
    // Only the folder that will hold the results file is made here, once; the cases below add or
    // remove the file itself.
    const QString results = PrivateDirectory::resultsPathUnder(folder.path());
    QDir().mkpath(QFileInfo(results).path());
    const QString a = touch(dir.filePath(QStringLiteral("a.txt")));
    const QString b = touch(dir.filePath(QStringLiteral("b.txt")));
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    struct Case {
        const char* name;
        bool hasModelPath;
        QString dimensions;
        QStringList outputPaths; // a null entry: a row without "outputPath"
        bool resultsExist;
        bool run;
        bool ostra;
    };
    // Run asks only for a model path. Send To Ostra asks for the results file when the pair is {
    // 1, 1 }, and otherwise for at least one output with each file present. So { 2, 3 } with a and
    // b can send without a results file, while { 2, 3 } with a, gone and b cannot, although the
    // results file is there. The pair written "{1,1}" counts the same as "{ 1, 1 }".
    const QList<Case> cases = {
        {"new document", false, "{ 1, 1 }", {}, false, false, false},
        {"model chosen", true, "{ 1, 1 }", {}, false, true, false},
        {"{ 1, 1 } with results file", true, "{ 1, 1 }", {}, true, true, true},
        {"{ 1, 1 } ignores outputs", true, "{1,1}", {gone}, true, true, true},
        {"{ 1, 1 } without results file", true, "{ 1, 1 }", {a, b}, false, true, false},
        {"other pair, no outputs", true, "{ 2, 1 }", {}, true, true, false},
        {"other pair, one of three missing", true, "{ 2, 3 }", {a, gone, b}, true, true, false},
        {"other pair, all present", true, "{ 2, 3 }", {a, b}, false, true, true},
        {"other pair, row without outputPath", true, "{ 2, 3 }", {a, QString()}, true, true, false},
        {"empty model path still counts", true, "{ 1, 1 }", {}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<SettingsRecord>();
        // The "empty" case stores an empty path, to show that having the key is enough for Run.
        // The other cases name a model that this test never creates, so its existence is not asked
        // for here either.
        if (c.hasModelPath)
            record->setValue(QStringLiteral("modelPath"),
                             QString::fromLatin1(c.name).startsWith("empty") ? QString("")
                                                                             : QString("m.xml"));
        record->setValue(QStringLiteral("dimensions"), c.dimensions);
        RowList rows;
        for (const QString& path : c.outputPaths)
            rows.append(outputRow(path));
        record->setValue(QStringLiteral("outputs"), rows);
        // The cases share one results folder, so a file left by the case before is removed before
        // this one decides whether to have its own.
        QFile::remove(results);
        if (c.resultsExist)
            touch(results);

        RunToolbar commands([record] { return record; });
        // The results on show are those of a run with the same settings.
        auto run = std::make_shared<LaunchedRun>();
        run->record = record;
        run->folder = RunFolder::existing(folder.path());
        commands.setResultsSource([run] { return run; });
        QPushButton button;
        commands.setStartStopButton(&button);
        // The answer by tag, the answer for an item and the action's own enabled flag must agree,
        // because a caller may go by any one of them.
        EXPECT_EQ(commands.validateTag(RunSimulationTag), c.run);
        EXPECT_EQ(commands.validateTag(ToOstraTag), c.ostra);
        EXPECT_EQ(commands.validateToolbarItem(commands.runAction()), c.run);
        EXPECT_EQ(commands.validateMenuItem(commands.ostraAction()), c.ostra);
        EXPECT_EQ(commands.runAction()->isEnabled(), c.run);
        EXPECT_EQ(commands.ostraAction()->isEnabled(), c.ostra);
        EXPECT_EQ(button.isEnabled(), c.run); // the button follows Run, whatever came last
        // The two defaults are opposite: an unknown tag is refused, but an action that carries a
        // foreign tag is left available, so that validation does not switch off commands belonging
        // to others.
        EXPECT_FALSE(commands.validateTag(3));
        QAction other;
        other.setProperty("commandTag", 7);
        EXPECT_TRUE(commands.validateMenuItem(&other));
    }
}

TEST(RunToolbarTest, ItemsForIdentifiers) {
    auto record = std::make_shared<SettingsRecord>();
    RunToolbar commands([record] { return record; });
    EXPECT_EQ(RunToolbar::toolbarAllowedItemIdentifiers(),
              QStringList({"Run Simulation", "Stop Simulation", "To Ostra"}));
    EXPECT_EQ(RunToolbar::toolbarDefaultItemIdentifiers(),
              RunToolbar::toolbarAllowedItemIdentifiers());
    QAction* run = commands.itemForItemIdentifier(QStringLiteral("Run Simulation"));
    EXPECT_EQ(run->text(), QStringLiteral("Run"));
    EXPECT_EQ(RunToolbar::tagOf(run), RunSimulationTag);
    EXPECT_FALSE(run->icon().pixmap(32, 32).isNull());
    QAction* ostra = commands.itemForItemIdentifier(QStringLiteral("To Ostra"));
    EXPECT_EQ(ostra->text(), QStringLiteral("Send To Ostra"));
    EXPECT_EQ(RunToolbar::tagOf(ostra), ToOstraTag);
    EXPECT_FALSE(ostra->icon().pixmap(32, 32).isNull()) << "the TIFF picture must load";
    QAction* stop = commands.itemForItemIdentifier(QStringLiteral("Stop Simulation"));
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    // Stop has tag 0, which is also what the unknown item further down gives, so a tag cannot be
    // used to pick Stop out.
    EXPECT_EQ(RunToolbar::tagOf(stop), 0);
    EXPECT_FALSE(stop->icon().pixmap(32, 32).isNull());
    // The shortcuts, shown in the menu beside the items.
    EXPECT_EQ(commands.runAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    // The order matters: Qt takes the first shortcut of the list as the primary one, and that is
    // the one a menu shows.
    EXPECT_EQ(commands.stopAction()->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+.")),
                                   QKeySequence(Qt::Key_Escape)}));
    // An unknown identifier still gives an action, with no text, picture or tag, so callers get
    // something they can use without a null check.
    QAction* bare = commands.itemForItemIdentifier(QStringLiteral("Other"));
    EXPECT_TRUE(bare->text().isEmpty());
    EXPECT_TRUE(bare->icon().isNull());
    EXPECT_EQ(RunToolbar::tagOf(bare), 0);
}

// A slow engine: it says "started <pid>" and then waits.
QString slowEngine(const QTemporaryDir& dir) {
    const QString slow = dir.filePath(QStringLiteral("slow"));
    QFile script(slow);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // With exec, sleep takes over the shell's process, so the pid printed is that of the whole
    // engine and ending it leaves no child behind. The pid also makes the output of two runs
    // differ, which the restart test relies on. The 30 seconds outlast the default 20 of
    // spinUntil().
    script.write("#!/bin/sh\necho started $$\nexec sleep 30\n");
    script.close();
    // The script is left without write permission, so an ordinary user cannot open it for writing
    // a second time: call this once for each folder.
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    return slow;
}

// A document window with the real engine beside the test binary.
class RunWindowTest : public ::testing::Test {
protected:
    // An ASSERT leaves only the function it stands in, but gtest skips the test body when SetUp
    // has failed fatally.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        document = test::WindowedDocument();
    }
    // Works on copies, so that saving, running or deleting does not touch the examples. The model
    // goes beside the document, and the window is made only after the reading, so it opens on the
    // loaded settings. QFile::copy does not overwrite, so a test can open each example once in its
    // folder.
    void openExample(const QString& name, const QString& model) {
        const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
        for (const QString& file : {name, model})
            ASSERT_TRUE(QFile::copy(examples.filePath(file), dir.filePath(file)));
        QString error;
        ASSERT_TRUE(document->readFromFile(dir.filePath(name), &error)) << error.toStdString();
        document.makeWindow();
    }
    // Runs the document with the slow engine, so a run lasts until it is stopped.
    void useSlowEngine() {
        // The path is captured by value, since the locator is called long after this function has
        // returned.
        const QString slow = slowEngine(dir);
        document->run().control().setEngineLocator(
            [slow]() -> std::optional<QString> { return slow; });
    }
    RunToolbar& commands() { return document->run().commands(); }
    // Waits for the animation as well as the engine, because the button and the progress bar are
    // read straight afterwards. Unlike a check of the control alone, this fails if the animation
    // never stops.
    bool runEnds() {
        return spinUntil([this] {
            return !document->run().control().isRunning() && !document->run().view().isAnimating();
        });
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Declared between the presenter it points to and the document. Destruction goes the other
    // way, so the document and its window go while alerts can still be presented, and the
    // presenter goes last of the three.
    AlertService::ScopedPresenter scoped{&alerts};
    test::WindowedDocument document;
};

TEST_F(RunWindowTest, ToolbarAndMenuShareTheCommands) {
    document->setUpNewDocument();
    document.makeWindow();
    QToolBar* toolbar = document.shown().toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->objectName(), QStringLiteral("standard"));
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    ASSERT_EQ(toolbar->actions().size(), 3);
    EXPECT_EQ(toolbar->actions()[0]->objectName(), QStringLiteral("Run Simulation"));
    EXPECT_EQ(toolbar->actions()[1]->objectName(), QStringLiteral("Stop Simulation"));
    EXPECT_EQ(toolbar->actions()[2]->objectName(), QStringLiteral("To Ostra"));
    EXPECT_FALSE(toolbar->actions()[1]->isEnabled()); // nothing runs
    QMenu* menu = commands().menu();
    // The menu holds the toolbar's three commands, then Resume and Run Info.
    EXPECT_EQ(menu->actions().mid(0, 3), toolbar->actions());
    // Three shared commands, one entry whose kind is not checked here, then Resume at index 4 and
    // Run Info at index 5.
    ASSERT_EQ(menu->actions().size(), 6);
    EXPECT_EQ(menu->actions()[4], document->run().resumeAction());
    EXPECT_EQ(menu->actions()[5], document->run().runInfoAction());
    EXPECT_TRUE(document.window()->menuBar()->actions().contains(menu->menuAction()));

    // A new document has no model: Run and the button are off until one is chosen.
    EXPECT_FALSE(toolbar->actions()[0]->isEnabled());
    EXPECT_FALSE(windowPart<QPushButton>(document.window(), "startStopButton")->isEnabled());
    EXPECT_FALSE(document->validateTag(RunSimulationTag));
    // No refresh is called here: changing the record has to reach the action and the button by
    // itself.
    document->theDictionary()->setValue(QStringLiteral("modelPath"), QStringLiteral("m.xml"));
    EXPECT_TRUE(toolbar->actions()[0]->isEnabled());
    EXPECT_TRUE(windowPart<QPushButton>(document.window(), "startStopButton")->isEnabled());

    // Menus added later keep Simulation before Help.
    QMenuBar* bar = document.window()->menuBar();
    bar->addMenu(QStringLiteral("&File"));
    bar->addMenu(QStringLiteral("&Help"));
    const auto actions = bar->actions();
    // Help was added last and stands last, so size() - 2 is the place just before it. File was
    // also added after Simulation, yet it must end up ahead of it.
    EXPECT_EQ(actions.indexOf(menu->menuAction()), actions.size() - 2);
}

TEST_F(RunWindowTest, EachChangeRefreshesTheCommandsOnce) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    // Every refresh asks once which run's results are on show.
    int asked = 0;
    // Takes the place of the window's own source and counts the calls. It hands back a null run,
    // which the commands must accept as nothing on show.
    commands().setResultsSource([&asked] {
        ++asked;
        return std::shared_ptr<const LaunchedRun>();
    });
    commands().refresh();
    // Measured rather than taken to be 1, so the test still holds if a refresh comes to ask more
    // often. A change that refreshed twice would give twice this number.
    const int perRefresh = asked;
    ASSERT_GT(perRefresh, 0);
    auto* steps = document.window()->findChild<QLineEdit*>(QStringLiteral("stepsPerDayField"));
    ASSERT_TRUE(steps);
    // The order is part of the test: the undo needs one of the changes before it, and the redo
    // needs that undo.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a key typed", [&] { QTest::keyClick(steps, Qt::Key_5); }},
        {"a row added", [&] { document.shown().addOrRemoveStepper(TableSegment::Add); }},
        {"a record change by other code",
         [&] {
             document->theDictionary()->setValue(QStringLiteral("runLength"), QStringLiteral("3"));
         }},
        {"an undo", [&] { document->undoStack().undo(); }},
        {"a redo", [&] { document->undoStack().redo(); }},
    };
    for (const auto& [name, change] : changes) {
        asked = 0;
        change();
        EXPECT_EQ(asked, perRefresh) << name;
    }
    // A control that changes nothing refreshes nothing either.
    windowPart<QTableView>(document.window(), "stepperTable")->clearSelection();
    // Set to zero only after the selection is cleared, so that calls caused by the clearing are
    // not counted. With no row selected, Remove has nothing to take away.
    asked = 0;
    document.shown().addOrRemoveStepper(TableSegment::Remove);
    EXPECT_EQ(asked, 0);
}

// While the window marks a setting as wrong, Run (toolbar, menu, button) waits and says why; the
// reason is published for a status line, and mending the value makes Run available again.
TEST_F(RunWindowTest, RunWaitsWhileASettingIsMarkedWrong) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    QAction* run = commands().runAction();
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    ASSERT_TRUE(run->isEnabled());
    QStringList published;
    QObject::connect(&commands(), &RunToolbar::runRefusalChanged,
                     [&published](const QString& reason) { published << reason; });

    auto* runLength = document.window()->findChild<QLineEdit*>(QStringLiteral("runLengthField"));
    runLength->selectAll();
    // The selected text is replaced, so the field passes through "-" before it reads "-5". The
    // checks below expect the reason to quote the text as it stands at the end.
    QTest::keyClicks(runLength, "-5");
    const QString reason =
        QString::fromUtf8("Run length must be a number of 0 or above; it is “-5”.");
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(commands().menu()->actions().contains(run));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(run->toolTip(), "Run is unavailable: " + reason);
    EXPECT_EQ(button->toolTip(), run->toolTip());
    EXPECT_EQ(commands().runRefusal(), reason);
    EXPECT_FALSE(commands().validateMenuItem(run));
    // Only the last reason is compared, because the signal may already have fired for the first of
    // the two keys.
    EXPECT_EQ(published.last(), reason);
    EXPECT_EQ(document.window()->statusLineText(), "Run is unavailable: " + reason);
    // Save still writes the document as it is.
    QString error;
    EXPECT_TRUE(document->writeToFile(dir.filePath("pump.sorvane"), &error)) << error.toStdString();

    // One undo has to take back all that was typed. If each key were a step of its own, the field
    // would be left at "-", which is not a number, and Run would stay off.
    document->undoStack().undo();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(run->toolTip(), "Run the simulation");
    EXPECT_TRUE(commands().validateMenuItem(run));
    EXPECT_TRUE(published.last().isEmpty());
    EXPECT_TRUE(document.window()->statusLineText().isEmpty());

    // A model that is not there is marked, and Run waits for it.
    ASSERT_TRUE(QFile::remove(dir.filePath("pump-model.xml")));
    // The path is the one the document has used all along, but its file has just been deleted, so
    // choosing it must look at the disk again.
    document->modelWasChosen(dir.filePath("pump-model.xml"));
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(run->toolTip().contains("does not exist")) << run->toolTip().toStdString();
}

TEST_F(RunWindowTest, RunFromTheWindowShowsOutputAndBuildsResults) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    QAction* run = document.shown().toolbar()->actions()[0];
    ASSERT_TRUE(run->isEnabled());
    // A document that never ran has nothing to send.
    EXPECT_FALSE(commands().ostraAction()->isEnabled());
    run->trigger();
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    ASSERT_TRUE(runEnds());
    // Brings the view up to date first, so that the widget is not read while lines are still
    // waiting to be shown.
    document->run().view().flush();
    // The time differs from run to run and is matched by pattern, while the rows and outputs are
    // fixed for this example. The closing anchor makes this the last line of the log.
    EXPECT_TRUE(windowPart<QPlainTextEdit>(document.window(), "statusView")
                    ->toPlainText()
                    .contains(QRegularExpression(
                        QStringLiteral("\nFinished in \\d+\\.\\d s: 90 rows, 2 outputs\n$"))))
        << windowPart<QPlainTextEdit>(document.window(), "statusView")->toPlainText().toStdString();
    EXPECT_EQ(button->text(), QStringLiteral("Run"));
    // QProgressBar shows a moving busy bar when its range is 0 to 0, so a maximum of 1 means that
    // it is at rest.
    EXPECT_EQ(windowPart<QProgressBar>(document.window(), "progressIndicator")->maximum(),
              1); // stopped
    EXPECT_TRUE(document->run().results().simulationData() != nullptr);
    EXPECT_TRUE(alerts.requests().isEmpty());
    // The run left the results file: Send To Ostra is available for { 1, 1 }.
    EXPECT_TRUE(commands().ostraAction()->isEnabled());
}

TEST_F(RunWindowTest, ARunReadsItsDocumentOnceAndKeepsWhatTheEngineRead) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    // Has to stand before the run is triggered, since the count below is taken from the lines it
    // has caught.
    test::LogCapture log;
    document.shown().toolbar()->actions()[0]->trigger();
    ASSERT_TRUE(runEnds());
    ASSERT_TRUE(document->run().results().simulationData());
    // Launch, results and plot all work from the one reading.
    const QString path = QFileInfo(dir.filePath(QStringLiteral("pump.sorvane"))).absoluteFilePath();
    // The filter holds the absolute path, so readings of other files, such as the copy in the run
    // folder, do not count.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Reading %1 for its run.").arg(path)).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    // The record the window keeps is the document the engine read (its copy in the run folder).
    const std::shared_ptr<const LaunchedRun> run = document->run().results().run();
    ASSERT_TRUE(run && run->record && run->folder);
    const SettingsRecordPtr engineRead =
        SimulationFile::readFile(RunProvenance::documentCopyPath(run->folder->path()));
    ASSERT_TRUE(engineRead);
    // The values are compared, not the bytes of the two files, so a difference in layout alone
    // would not matter.
    EXPECT_EQ(run->record->values(), engineRead->values());
}

TEST_F(RunWindowTest, RunInfoShowsTheRecordOfTheRunOnShow) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    QAction* info = document->run().runInfoAction();
    QAction* resume = document->run().resumeAction();
    ASSERT_TRUE(info && resume);
    // Nothing on show, nothing stopped: neither is available.
    EXPECT_FALSE(info->isEnabled());
    EXPECT_FALSE(resume->isEnabled());
    document.shown().toolbar()->actions()[0]->trigger();
    ASSERT_TRUE(runEnds());
    EXPECT_TRUE(info->isEnabled());
    // A finished run can be shown but not continued, so Run Info comes on while Resume stays off.
    EXPECT_FALSE(resume->isEnabled());
    info->trigger();
    auto* sheet = document.window()->findChild<RunInfoSheet*>(QStringLiteral("runInfoSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Run Info"));
    QFile file(dir.filePath(QStringLiteral("pump.sorvane")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Worked out afresh from the file on disk. That works because nothing edits or saves the
    // document after the run starts, so these are still the bytes it was run from.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    // Each table row becomes one "key=value" text, so an entry is found wherever it stands and its
    // value is checked along with its key.
    QStringList shown;
    for (int r = 0; r < sheet->table()->rowCount(); ++r)
        shown << sheet->table()->item(r, 0)->text() + QStringLiteral("=") +
                     sheet->table()->item(r, 1)->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("documentSha256=") + digest))
        << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("status=finished")));
    EXPECT_TRUE(shown.contains(QStringLiteral("rows=90")));
    sheet->close();
}

TEST_F(RunWindowTest, ButtonStartsAndAbortsARun) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    useSlowEngine();
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    QAction* run = commands().runAction();
    QAction* stop = commands().stopAction();
    QAction* send = commands().ostraAction();
    QMenu* menu = commands().menu();
    ASSERT_EQ(menu->actions().mid(0, 3), (QList<QAction*>{run, stop, send}));
    // What every control shows: Run keeps its name and stays available; Stop only during a run.
    const auto shows = [&](bool running) {
        EXPECT_EQ(button->isChecked(), running);
        EXPECT_EQ(button->text(), running ? QStringLiteral("Stop") : QStringLiteral("Run"));
        EXPECT_TRUE(button->isEnabled());
        // What a press does now.
        EXPECT_EQ(button->toolTip(), running ? stop->toolTip() : run->toolTip());
        EXPECT_EQ(run->text(), QStringLiteral("Run"));
        // Run is not switched off during a run, because triggering it then starts the run anew.
        EXPECT_TRUE(run->isEnabled());
        EXPECT_TRUE(commands().validateMenuItem(run));
        EXPECT_EQ(stop->isEnabled(), running);
        EXPECT_EQ(commands().validateMenuItem(stop), running);
        // Off in both states: the document has not run before, and the slow engine writes no
        // results.
        EXPECT_FALSE(send->isEnabled());
    };
    shows(false);
    button->click();
    EXPECT_TRUE(document->run().control().isRunning());
    shows(true);
    ASSERT_TRUE(spinUntil([&] { return document->run().view().statusText().contains("started"); }));
    // The button is pressed again: it turns off and the run is aborted.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Without the wait before it, this press would count as the second half of a double-click and
    // leave the run going. The extra 50 ms keep it clear of the limit.
    button->click();
    // Checked without spinning the event loop: the control must be idle by the time click()
    // returns.
    EXPECT_FALSE(document->run().control().isRunning());
    EXPECT_TRUE(document->run().view().statusText().startsWith(QStringLiteral("started")));
    EXPECT_TRUE(document->run().view().statusText().contains(QStringLiteral("\nAborted after ")));
    EXPECT_TRUE(alerts.requests().isEmpty());
    shows(false);
}

// While the save question is up nothing runs: the button reads as the toolbar's Run and Stop do
// (Run, not pressed); after the answer every control shows what the answer led to.
TEST_F(RunWindowTest, TheButtonAgreesWithTheCommandsWhileTheSaveQuestionIsUp) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    useSlowEngine();
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    QAction* run = commands().runAction();
    QAction* stop = commands().stopAction();
    auto* runLength = document.window()->findChild<QLineEdit*>(QStringLiteral("runLengthField"));
    const auto agree = [&](bool running) {
        EXPECT_EQ(document->run().control().isRunning(), running);
        EXPECT_EQ(button->isChecked(), running);
        EXPECT_EQ(button->text(), running ? QStringLiteral("Stop") : QStringLiteral("Run"));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(run->isEnabled());
        EXPECT_EQ(stop->isEnabled(), running);
    };
    struct Case {
        const char* answer;
        bool runs;
    };
    // Cancel comes first and leaves nothing running, while the other two answers start a run that
    // has to be stopped before the next press.
    for (const Case& c : {Case{"Cancel", false}, Case{"Save", true}, Case{"Don't Save", true}}) {
        SCOPED_TRACE(c.answer);
        runLength->selectAll();
        // Typing the same "31" again still has to count as an edit, even after the Save case has
        // written it. The check below guards this, since an unedited document would bring no
        // question.
        QTest::keyClicks(runLength, "31");
        ASSERT_TRUE(document->isDocumentEdited());
        alerts.clear();
        alerts.answerWith(QString::fromUtf8(c.answer));
        bool asked = false;
        // click() returns only after the question has been answered, so the state while it is up
        // can be seen only from inside this callback.
        alerts.onPresent([&](const AlertRequest& request) {
            asked = true;
            EXPECT_EQ(request.messageText, RunControl::unsavedChangesMessage());
            agree(false);
        });
        // Presses further apart than a double-click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        button->click();
        EXPECT_TRUE(asked);
        agree(c.runs);
        // Only Save leaves the document without changes; Cancel and Don't Save both keep the edit
        // in memory.
        EXPECT_EQ(document->isDocumentEdited(), QString::fromUtf8(c.answer) != "Save");
        if (c.runs) {
            // The run must end here, or the next pass would find the button reading Stop and its
            // press would bring no question.
            stop->trigger();
            agree(false);
        }
        // The callback refers to asked, which lives for this pass of the loop only, so it is taken
        // out before that variable goes.
        alerts.onPresent({});
    }
}

// A run the window cannot start leaves the button as it was: not pressed, reading Run.
TEST_F(RunWindowTest, ARefusedRunLeavesTheButtonIdle) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    // An empty optional means that no engine was found. Run does not look for the engine in
    // advance, so the button can still be pressed and the refusal comes as an alert.
    document->run().control().setEngineLocator([]() -> std::optional<QString> { return {}; });
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    alerts.onPresent([&](const AlertRequest& request) {
        EXPECT_EQ(request.informativeText, QStringLiteral("Couldn't find Tarnel."));
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->text(), QStringLiteral("Run"));
    });
    button->click();
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_FALSE(document->run().control().isRunning());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Run"));
    EXPECT_FALSE(commands().stopAction()->isEnabled());
}

// The window may go before its document: the run it started goes on without it, and the run's
// commands and its end reach for nothing of the window.
TEST_F(RunWindowTest, ARunOutlivesTheWindowThatStartedIt) {
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const QString& file : {QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml")})
        ASSERT_TRUE(QFile::copy(examples.filePath(file), dir.filePath(file)));
    ASSERT_TRUE(document->readFromFile(dir.filePath(QStringLiteral("pump.sorvane"))));
    useSlowEngine();
    // Made by hand instead of through the fixture's makeWindow(), so that the test holds the
    // window itself and can destroy it before the document.
    auto shown = std::make_unique<DocumentWindowController>(*document);
    document->runSimulation();
    ASSERT_TRUE(spinUntil([&] { return document->run().view().statusText().contains("started"); }));

    shown.reset();
    EXPECT_TRUE(document->run().control().isRunning());
    // Refreshing now would reach for the start and stop button, which went with the window, if the
    // commands still held on to it.
    commands().refresh();
    EXPECT_TRUE(commands().stopAction()->isEnabled());
    document->run().stop();
    EXPECT_FALSE(document->run().control().isRunning());
    // This status line belongs to the document, so the end of the run can still be read when no
    // window is left to show it.
    EXPECT_TRUE(document->statusLine().text().startsWith(QStringLiteral("Aborted after ")))
        << document->statusLine().text().toStdString();
    EXPECT_TRUE(commands().runAction()->isEnabled());
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(RunWindowTest, RunDuringARunStartsItAnewAndStopEndsIt) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    useSlowEngine();
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    QAction* run = commands().runAction();
    QAction* stop = commands().stopAction();
    EXPECT_FALSE(stop->isEnabled());
    run->trigger();
    ASSERT_TRUE(spinUntil([&] { return document->run().view().statusText().contains("started"); }));
    const QString first = document->run().view().statusText();
    // Run again: the old run is aborted quietly and a new engine starts; Stop stays available.
    run->trigger();
    // Both conditions are needed. The old text contains "started" as well, and a text that merely
    // differs might have been read before the new engine printed; a new pid, as in "started 812"
    // after "started 790", satisfies both.
    ASSERT_TRUE(spinUntil([&] {
        const QString now = document->run().view().statusText();
        return now.contains("started") && now != first;
    }));
    EXPECT_TRUE(document->run().control().isRunning());
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(button->isChecked());
    // The second run is still going, so this is the outcome of the first, which the restart ended.
    EXPECT_EQ(document->run().control().lastOutcome(), RunControl::Outcome::Stopped);
    // Stop ends it; then only Run is there again.
    stop->trigger();
    EXPECT_FALSE(document->run().control().isRunning());
    EXPECT_TRUE(document->run().view().statusText().contains(QStringLiteral("\nAborted after ")));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(RunWindowTest, ADoubleClickOnTheButtonStartsARunAndLeavesItRunning) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    useSlowEngine();
    QPushButton* button = windowPart<QPushButton>(document.window(), "startStopButton");
    document.window()->show();
    // Mouse events are sent to a real, visible window here, so the test waits until the window
    // system has shown it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(document.window()));
    // Two presses in quick succession, as a double-click gives them to a button.
    QTest::mouseClick(button, Qt::LeftButton);
    // The button already reads Stop, so taken at its word this press would end the run just
    // started. A checkable button also flips with each click, so ignoring the press has to include
    // leaving the button down.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(document->run().control().isRunning());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));
    // Once the interval has passed, a press stops it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(document->run().control().isRunning());
    EXPECT_FALSE(button->isChecked());
}

TEST_F(RunWindowTest, TheShortcutsRunAndStop) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    useSlowEngine();
    QWidget* window = document.window();
    window->show();
    window->activateWindow();
    // Qt gives a window's shortcuts only to the active window, so sending keys any earlier could
    // do nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const QKeySequence& stopKey :
         {QKeySequence(QStringLiteral("Ctrl+.")), QKeySequence(Qt::Key_Escape)}) {
        // The same key starts both passes, so the second one also shows that the first stop left
        // the control ready to run again.
        QTest::keySequence(window, QKeySequence(QStringLiteral("Ctrl+R")));
        ASSERT_TRUE(document->run().control().isRunning()) << stopKey.toString().toStdString();
        QTest::keySequence(window, stopKey);
        EXPECT_FALSE(document->run().control().isRunning()) << stopKey.toString().toStdString();
    }
}

TEST_F(RunWindowTest, ChattyEngineKeepsTheWholeLogScrollable) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    const QString chatty = dir.filePath(QStringLiteral("chatty"));
    QFile script(chatty);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ni=0\nwhile [ $i -lt 20000 ]; do echo \"line $i\"; i=$((i+1)); done\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    document->run().control().setEngineLocator(
        [chatty]() -> std::optional<QString> { return chatty; });
    document->runSimulation();
    ASSERT_TRUE(runEnds());
    document->run().view().flush();
    QPlainTextEdit* status = windowPart<QPlainTextEdit>(document.window(), "statusView");
    const QString text = status->toPlainText();
    // The first lines must still be there at the end, so the view may not drop old text to make
    // room.
    EXPECT_TRUE(text.startsWith(QStringLiteral("line 0\nline 1\n")));
    // The script writes no results file: the run ends as failed, after the whole log.
    EXPECT_TRUE(text.contains(QStringLiteral("\nline 19999\nProcessing output…\nFailed after ")));
    // The script gives 20000 line ends, and the "Processing output…" and "Failed after" lines add
    // one each, which makes 20002.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 20002);
    EXPECT_GE(status->blockCount(), 20002);
    EXPECT_GT(status->verticalScrollBar()->maximum(), 0);
}

// A stand-in for Ostra on its own thread (the client waits for the reply synchronously).
class OstraStandIn {
public:
    // Returns only once the server listens or has failed to, so a client may connect as soon as
    // listening() is true.
    explicit OstraStandIn(const QString& path) {
        // The thread uses this local by reference. That holds because ready.get() below keeps the
        // constructor from returning until the value has been set.
        std::promise<bool> listening;
        auto ready = listening.get_future();
        thread_.reset(QThread::create([this, path, &listening] {
            // A socket file left behind by a process that crashed would make listen() fail, so it
            // is removed first.
            QLocalServer::removeServer(path);
            // Created inside the thread that uses it, as Qt's sockets require. The thread runs no
            // event loop, so each step is one of the blocking waitFor calls.
            QLocalServer server;
            listening.set_value(server.listen(path));
            // If no client comes within 5 seconds the thread ends with operation and paths empty,
            // so a test fails on its comparisons and does not hang.
            if (!server.isListening() || !server.waitForNewConnection(5000))
                return;
            std::unique_ptr<QLocalSocket> socket(server.nextPendingConnection());
            QByteArray bytes;
            // A message is a length of four bytes, big end first, followed by that many bytes of
            // JSON, and it may arrive in pieces. For a body of 300 bytes the length reads 00 00 01
            // 2C and the loop goes on until 304 bytes are there. A pause of 3 seconds also ends
            // it.
            while (socket->waitForReadyRead(3000)) {
                bytes += socket->readAll();
                if (bytes.size() >= 4 &&
                    bytes.size() >= 4 + qFromBigEndian<quint32>(bytes.constData()))
                    break;
            }
            const QJsonObject request = QJsonDocument::fromJson(bytes.mid(4)).object();
            operation = request.value("operation").toString();
            for (const QJsonValue& value : request.value("paths").toArray())
                paths << value.toString();
            const QByteArray reply =
                QJsonDocument(QJsonObject{{"status", "ok"}}).toJson(QJsonDocument::Compact);
            // The reply is framed in the same way. Its compact JSON is 15 bytes long, so the
            // prefix is 00 00 00 0F and 19 bytes go out.
            QByteArray frame(4, '\0');
            qToBigEndian<quint32>(quint32(reply.size()), frame.data());
            socket->write(frame + reply);
            // With no event loop to send it, the written data would stay in the buffer; this call
            // pushes it out before the socket is closed.
            socket->waitForBytesWritten(2000);
            socket->disconnectFromServer();
        }));
        thread_->start();
        ok_ = ready.get();
    }
    // The thread works on this object's members and a running QThread must not be destroyed, so
    // the destructor waits for its end.
    ~OstraStandIn() { thread_->wait(); }
    bool listening() const { return ok_; }
    void wait() { thread_->wait(); }
    // Written by the thread without a lock, so read this and paths only after wait() has returned.
    QString operation;
    QStringList paths;

private:
    std::unique_ptr<QThread> thread_;
    bool ok_ = false;
};

TEST_F(RunWindowTest, SendToOstraHandsTheFilesOfTheRunOnShow) {
    const auto server = OstraClient::serverPath();
    ASSERT_TRUE(server.has_value());
    struct Case {
        const char* name;
        QString document;
        QString model;
        bool resultsFile; // { 1, 1 }: the results file; otherwise the output files
    };
    const QList<Case> cases = {
        {"{ 1, 1 }: the run's results file", "pump.sorvane", "pump-model.xml", true},
        {"a grid: its output files, relative ones taken against the document's folder",
         "field-grid.sorvane", "field-model.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new document and window, while the temporary folder stays. The two
        // examples have different file names, so the copies do not collide.
        document = test::WindowedDocument();
        openExample(c.document, c.model);
        QAction* send = commands().ostraAction();
        EXPECT_FALSE(send->isEnabled()); // never ran
        document->runSimulation();
        ASSERT_TRUE(runEnds());
        ASSERT_TRUE(send->isEnabled());
        // Taken before the settings are changed below, from the run itself or from the known
        // output file of the grid.
        const QStringList expected =
            c.resultsFile ? QStringList{document->run().results().resultsPath()}
                          : QStringList{dir.filePath(QStringLiteral("field-yield.txt"))};
        for (const QString& path : expected)
            EXPECT_TRUE(QFileInfo(path).isAbsolute() && QFile::exists(path)) << path.toStdString();
        // Changing the settings afterwards does not change what the run's results are.
        document->theDictionary()->setValue(QStringLiteral("dimensions"),
                                            QStringLiteral("{ 3, 3 }"));
        OstraStandIn ostra(*server);
        ASSERT_TRUE(ostra.listening());
        // For the pump document the settings now name another pair, under which its results file
        // would not count. The command has to go by the record kept with the run, which still says
        // { 1, 1 }.
        ASSERT_TRUE(send->isEnabled());
        send->trigger();
        // The reply has been sent and the thread has ended after this, so the fields below can be
        // read.
        ostra.wait();
        EXPECT_EQ(ostra.operation, QStringLiteral("importWaves"));
        EXPECT_EQ(ostra.paths, expected);
        EXPECT_EQ(document.window()->statusLineText(), DocumentRun::sentLine(expected.size()));
    }
    EXPECT_TRUE(alerts.requests().isEmpty());
}

// A document reopened after a run can send its output files without running again; the results
// file of { 1, 1 } belongs to a run of this window and needs one.
TEST_F(RunWindowTest, SendToOstraAfterReopeningADocument) {
    const auto server = OstraClient::serverPath();
    ASSERT_TRUE(server.has_value());
    struct Case {
        const char* name;
        QString document;
        QString model;
        bool sendable;
    };
    const QList<Case> cases = {
        {"a grid whose output files are there", "field-grid.sorvane", "field-model.xml", true},
        {"{ 1, 1 }", "pump.sorvane", "pump-model.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document = test::WindowedDocument();
        openExample(c.document, c.model);
        document->runSimulation();
        ASSERT_TRUE(runEnds());
        const QString path = dir.filePath(c.document);
        // Closed and opened again.
        document = test::WindowedDocument();
        QString error;
        ASSERT_TRUE(document->readFromFile(path, &error)) << error.toStdString();
        document.makeWindow();
        QAction* send = commands().ostraAction();
        // With no run to go by, the reopened document is judged by its own settings: the grid
        // names output files that are still on disk, while { 1, 1 } needs the results file of a
        // run.
        EXPECT_EQ(send->isEnabled(), c.sendable);
        EXPECT_EQ(document->validateTag(ToOstraTag), c.sendable);
        if (!c.sendable)
            continue;
        OstraStandIn ostra(*server);
        ASSERT_TRUE(ostra.listening());
        send->trigger();
        ostra.wait();
        EXPECT_EQ(ostra.paths, QStringList{dir.filePath(QStringLiteral("field-yield.txt"))});
        // One output file gone: nothing to send.
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("field-yield.txt"))));
        // Deleting a file changes nothing in the record, so the commands hear of it only when they
        // are refreshed.
        commands().refresh();
        EXPECT_FALSE(send->isEnabled());
    }
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(RunWindowTest, SendToOstraWithoutOstraGivesTheSheet) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    document->runSimulation();
    ASSERT_TRUE(runEnds());
    // Makes sure that nothing answers at that path, so the attempt to connect fails. The run
    // before it is needed so that there is something to send.
    QLocalServer::removeServer(OstraClient::serverPath().value());
    document->sendToOstra();
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().first().messageText,
              QStringLiteral("Could not open communication with Ostra."));
    EXPECT_EQ(alerts.requests().first().informativeText,
              QStringLiteral("Please start Ostra if it is not already running."));
    EXPECT_EQ(alerts.requests().first().modality, AlertModality::Sheet);
}

// Ends a process this test started, however the test ends.
struct ProcessKiller {
    qint64 pid = 0;
    ~ProcessKiller() {
        // The check matters because kill() with pid 0 signals the whole process group, the test
        // itself included, and a negative pid also stands for more than one process.
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
};

TEST_F(RunWindowTest, StartOstraOnTheSheetStartsTheRealOstraAndSends) {
    ASSERT_TRUE(OstraLauncher::executable().has_value()) << "ostra is built beside the tests";
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    document->runSimulation();
    ASSERT_TRUE(runEnds());
    QLocalServer::removeServer(OstraClient::serverPath().value());
    OstraLauncher& launcher = document->run().ostraLauncher();
    launcher.setArguments({QStringLiteral("--headless")});
    // Kept below the 90 seconds the test spins for, so that a launcher that gives up can still
    // report its own error before the test's deadline.
    launcher.setWaitMs(60000); // a loaded machine under the sanitizers starts programs slowly
    std::optional<OstraSendResult> finished;
    QObject::connect(&launcher, &OstraLauncher::finished,
                     [&finished](const OstraSendResult& result) { finished = result; });

    // Set before the command is triggered, because the sheet is answered while trigger() is still
    // running.
    alerts.answerWith(QStringLiteral("Start Ostra"));
    QAction* send = commands().ostraAction();
    ASSERT_TRUE(send->isEnabled());
    send->trigger();
    // Taken over right after the trigger and before any ASSERT, so that a failure further down
    // still ends the process.
    ProcessKiller ostra{launcher.startedProcessId()};
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests()[0].messageText,
              QStringLiteral("Could not open communication with Ostra."));
    EXPECT_TRUE(alerts.requests()[0].buttons.contains(QStringLiteral("Start Ostra")));
    EXPECT_GT(ostra.pid, 0);
    // trigger() has returned although nothing is sent yet: the rest happens from the event loop,
    // which the next step spins.
    EXPECT_TRUE(launcher.waiting());
    // The window stays live while Ostra starts: events are processed here.
    ASSERT_TRUE(spinUntil([&] { return finished.has_value(); }, 90000));
    EXPECT_EQ(finished->status, OstraSendStatus::Sent) << finished->error.toStdString();
    EXPECT_EQ(finished->paths, QStringList{document->run().results().resultsPath()});
    EXPECT_EQ(alerts.requests().size(), 1);

    // Now that Ostra runs, the command reaches it straight away.
    send->trigger();
    // The count is still 1, the sheet from the first attempt, so this send raised no alert.
    EXPECT_EQ(alerts.requests().size(), 1);
}

TEST_F(RunWindowTest, RunAsksToSaveAndSavesThroughTheDocument) {
    openExample(QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"));
    document->theDictionary()->setValue(QStringLiteral("runLength"), QStringLiteral("7"));
    ASSERT_TRUE(document->isDocumentEdited());
    alerts.answerWith(QStringLiteral("Save"));
    document->runSimulation();
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().first().messageText,
              QStringLiteral("The Sorvane Document has unsaved changes."));
    // The saving is over by the time runSimulation() returns, before the engine has finished.
    EXPECT_FALSE(document->isDocumentEdited());
    ASSERT_TRUE(runEnds());
    // The engine read the saved document: 7 days of results, all of them in the file.
    const auto& independent = document->run().results().independentVariables();
    ASSERT_TRUE(independent.has_value());
    const IndependentVariable& day = independent->variables.back();
    // Seven days, one apart, span six: a run that starts at 0 stops at 6. The unsaved length would
    // have given another span.
    EXPECT_EQ(day.stop() - day.start(), 6.0f);
    EXPECT_TRUE(document->run().results().simulationData()->isComplete());
}

} // namespace
