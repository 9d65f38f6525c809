/*
 * Drives a document together with its window and checks that the record, the model tree, the
 * controls and the undo stack stay in step. Most tests save or copy a simulation into a temporary
 * folder, open it, change it through the window or through the record, and then look at the other
 * side. The examples folder is only read; a test that alters a file works on a copy. The helpers
 * at the top find files and outline rows, shift a file's date and open a document with its window.
 */
#include "WindowTestSupport.h"
#include "support/WindowParts.h"

#include "document/ModelNode.h"
#include "support/LogCapture.h"
#include "window/DocumentWindow.h"
#include "window/DragData.h"
#include "window/OutlineModel.h"
#include "window/PasteboardTypes.h"

#include <QDateTimeEdit>
#include <QDirIterator>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace sorvane::test {
namespace {

QString examplesDir() {
    return QStringLiteral(SORVANE_EXAMPLES_DIR);
}

// The folder macro is a string literal, which the compiler joins with the literal after it.
QString modelFixturePath(const char* name) {
    return QStringLiteral(SORVANE_TESTS_DIR "/document/fixtures/model/") + QLatin1String(name);
}

// Copies an example simulation and its model into `folder`; gives the simulation's path.
QString copyExample(const QString& folder, const QString& simulation, const QString& model) {
    const QDir examples(examplesDir());
    const QString copy = QDir(folder).filePath(simulation);
    // QFile::copy does not overwrite, so the folder must not hold these files yet.
    EXPECT_TRUE(QFile::copy(examples.filePath(simulation), copy));
    // The model keeps its own name beside the simulation, where a relative model path finds it.
    EXPECT_TRUE(QFile::copy(examples.filePath(model), QDir(folder).filePath(model)));
    return copy;
}

// Searches depth first, testing a row before what lies below it, and gives the first match in
// column 0. The result is an invalid index when no row has the name, so callers check it before
// use.
QModelIndex findIndex(const QAbstractItemModel& model, const QString& name,
                      const QModelIndex& parent = {}) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
        const QModelIndex found = findIndex(model, name, index);
        if (found.isValid())
            return found;
    }
    return {};
}

void touch(const QString& path, int secondsLater) {
    QFile file(path);
    // Opened for reading and writing, the file keeps its contents, and Qt can set a time only on
    // an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The shift counts from the file's present date, not from the clock, so calls add up. A
    // negative number makes the file older.
    const QDateTime when = QFileInfo(path).lastModified().addSecs(secondsLater);
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Reads the file before the window is made, so the window starts out with the loaded record. A
// failed read is reported with EXPECT, since ASSERT cannot leave a function that returns a value;
// the test then goes on with the document as it is.
WindowedDocument openDocument(const QString& path) {
    auto document = WindowedDocument();
    QString error;
    EXPECT_TRUE(document->readFromFile(path, &error)) << error.toStdString();
    document.makeWindow();
    return document;
}

TEST(DocumentWindowTest, EveryExampleShowsItsModelTree) {
    int examples = 0;
    QDirIterator it(examplesDir(), {QStringLiteral("*.sorvane")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        auto document = openDocument(path);
        const OutlineModel& outline = document->outlineModel();
        ASSERT_GT(outline.rowCount(), 0);
        EXPECT_TRUE(document->modelModification().has_value());
        // The view must show the document's own model, not a copy, or rebuilt trees would not
        // reach the window.
        EXPECT_EQ(windowPart<QTreeView>(document.window(), "outlineView")->model(), &outline);
        // Each component shows its class beside its name, and its two groups last.
        const QModelIndex first = outline.index(0, 0);
        EXPECT_FALSE(outline.index(0, 1).data().toString().isEmpty());
        const int children = outline.rowCount(first);
        // Stops here with fewer than two children, as the rows counted from the end would turn
        // negative.
        ASSERT_GE(children, 2);
        EXPECT_EQ(outline.index(children - 2, 0, first).data().toString(), "inputs");
        EXPECT_EQ(outline.index(children - 1, 0, first).data().toString(), "outputs");
        ++examples;
    }
    // Without this, a wrong or empty examples folder would pass without a single check.
    EXPECT_GE(examples, 1);
}

// Only ports can leave the outline by dragging, and what they carry is their path in the model,
// marked as an input or an output.
TEST(DocumentWindowTest, TheOutlineDragsPortsOnlyAsTheirPortPaths) {
    auto document = openDocument(QDir(examplesDir()).filePath("pump.sorvane"));
    OutlineModel& outline = document->outlineModel();
    const QModelIndex rate = findIndex(outline, "rate");
    const QModelIndex power = findIndex(outline, "power");
    const QModelIndex pump = findIndex(outline, "Pump");
    // The pump has no components below it, so its first row is the group of inputs; the parent of
    // "rate" confirms this at the end.
    const QModelIndex inputs = outline.index(0, 0, pump);
    ASSERT_TRUE(rate.isValid() && power.isValid() && pump.isValid());

    // A selected row arrives as one index for each column, so both cells of "rate" are passed, and
    // they must give one path. The caller owns the data that comes back.
    std::unique_ptr<QMimeData> drag(
        outline.mimeData({rate, outline.index(rate.row(), 1, rate.parent())}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(DragData::portPath(drag.get(), PasteboardTypes::inputPath), "/World/Pump/rate");
    EXPECT_FALSE(drag->hasFormat(PasteboardTypes::outputPath));
    // Two ports in one drag: "power" comes first, and its path is the output path carried.
    drag.reset(outline.mimeData({power, rate}));
    EXPECT_EQ(DragData::portPath(drag.get(), PasteboardTypes::outputPath), "/World/Pump/power");

    // A component and a group refuse twice over: the view is told that they cannot be dragged, and
    // asking for their data gives none.
    for (const QModelIndex& notAPort : {pump, inputs}) {
        EXPECT_FALSE(outline.flags(notAPort) & Qt::ItemIsDragEnabled);
        EXPECT_EQ(outline.mimeData({notAPort}), nullptr);
    }
    EXPECT_TRUE(outline.flags(rate) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(outline.supportedDragActions(), Qt::CopyAction);
    EXPECT_EQ(outline.parent(rate), inputs);
}

TEST(DocumentWindowTest, AMissingModelLeavesTheOutlineEmptyUntilTheFileExists) {
    QTemporaryDir folder;
    const QString model = QDir(folder.path()).filePath("later-model.xml");
    // The simulation names a model file that does not exist yet; opening it must still succeed.
    auto document = savedDocument(folder.path(), "missing.sorvane", {}, {}, {}, model);
    EXPECT_EQ(document->outlineModel().rowCount(), 0);
    EXPECT_FALSE(document->modelModification().has_value());
    // The rest of the set-up took place.
    EXPECT_TRUE(document.shown().timer().isActive());
    EXPECT_EQ(document.shown().timer().interval(), 17);
    ASSERT_NE(document.shown().toolbar(), nullptr);
    EXPECT_EQ(document.shown().toolbar()->objectName(), "standard");
    EXPECT_TRUE(windowPart<QTableView>(document.window(), "stepperTable")->acceptDrops());

    // Asking again while the file is still missing changes nothing. Once the file is there, the
    // same call builds the tree, without reopening the document.
    document->updateModelTree();
    EXPECT_EQ(document->outlineModel().rowCount(), 0);
    ASSERT_TRUE(QFile::copy(QDir(examplesDir()).filePath("pump-model.xml"), model));
    document->updateModelTree();
    EXPECT_EQ(document->outlineModel().rowCount(), 1);
    EXPECT_TRUE(document->modelModification().has_value());
}

TEST(DocumentWindowTest, AnInconsistentModelStillLetsTheWindowSetUp) {
    QTemporaryDir folder;
    // Declared before the document, so it outlives it and also takes in what is logged as the
    // document goes.
    LogCapture log;
    auto document = savedDocument(folder.path(), "bad.sorvane", {}, {}, {},
                                  modelFixturePath("mixed-case-class.xml"));
    EXPECT_EQ(document->outlineModel().rowCount(), 0);
    // A model that was found but could not be used leaves no modification date, just as a missing
    // one does.
    EXPECT_FALSE(document->modelModification().has_value());
    EXPECT_TRUE(document.shown().timer().isActive());
    EXPECT_NE(document.shown().toolbar(), nullptr);
}

TEST(DocumentWindowTest, ANewDocumentBuildsNoTreeButSetsUpTheRest) {
    MyDocument document;
    document.setUpNewDocument();
    // Declared after the document it refers to, so it is destroyed first.
    DocumentWindowController shown(document);
    EXPECT_EQ(document.outlineModel().rowCount(), 0);
    EXPECT_FALSE(document.modelModification().has_value());
    EXPECT_TRUE(shown.timer().isActive());
    EXPECT_NE(shown.toolbar(), nullptr);
    EXPECT_FALSE(document.isDocumentEdited());
    // Qt shows its mark for unsaved changes in place of "[*]"; windowTitle() gives the text with
    // the placeholder still in it.
    EXPECT_EQ(shown.window()->windowTitle(), "Untitled[*]");
    // The layout's places for the run and the plot are there.
    EXPECT_TRUE(windowPart<QPlainTextEdit>(shown, "statusView")->isReadOnly());
    EXPECT_NE(windowPart<QProgressBar>(shown, "progressIndicator"), nullptr);
    EXPECT_NE(windowPart<QPushButton>(shown, "startStopButton"), nullptr);
    ASSERT_NE(windowPart<QWidget>(shown, "plotTab"), nullptr);
    EXPECT_NE(windowPart<QWidget>(shown, "plotTab")->layout(), nullptr);
    // The layout is there but holds nothing yet.
    EXPECT_EQ(windowPart<QWidget>(shown, "plotTab")->layout()->count(), 0);
}

TEST(DocumentWindowTest, UpdateModelTreeRebuildsOnlyWhenTheModelChanged) {
    QTemporaryDir folder;
    const QString path = copyExample(folder.path(), "pump.sorvane", "pump-model.xml");
    auto document = openDocument(path);
    // The spy is set up after opening, so the first build is not counted.
    QSignalSpy builds(document.get(), &MyDocument::modelTreeRebuilt);
    ASSERT_EQ(document->outlineModel().rowCount(), 1);
    document->updateModelTree();
    EXPECT_EQ(builds.count(), 0);
    // Ten seconds are enough to show even where file dates are coarse.
    touch(QDir(folder.path()).filePath("pump-model.xml"), 10);
    document->updateModelTree();
    EXPECT_EQ(builds.count(), 1);
    // An earlier date is a change as well.
    touch(QDir(folder.path()).filePath("pump-model.xml"), -100);
    // After +10 and -100 seconds the file is 90 seconds older than when it was opened. A test for
    // newer dates alone would miss this.
    document->updateModelTree();
    EXPECT_EQ(builds.count(), 2);
    EXPECT_EQ(document->outlineModel().rowCount(), 1);
}

// One choice sets the path, builds the tree and marks the document edited; one undo takes back all
// three.
TEST(DocumentWindowTest, ChoosingAModelSetsThePathBuildsTheTreeAndUndoes) {
    MyDocument document;
    document.setUpNewDocument();
    DocumentWindowController shown(document);
    const QString model = QDir(examplesDir()).filePath("pump-model.xml");
    document.modelWasChosen(model);
    EXPECT_EQ(document.theDictionary()->text("modelPath"), model);
    EXPECT_EQ(document.outlineModel().rowCount(), 1);
    EXPECT_TRUE(document.modelModification().has_value());
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(shown.window()->isWindowModified());
    document.undoStack().undo();
    // The key is gone altogether, as in a new document, rather than left with an empty path.
    EXPECT_FALSE(document.theDictionary()->contains("modelPath"));
    EXPECT_EQ(document.outlineModel().rowCount(), 0);
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(shown.window()->isWindowModified());
}

// Goes both ways: from the fields to the record by typing, and from the record to the fields by
// undo and by direct writes.
TEST(DocumentWindowTest, SettingsControlsEditTheRecordAndUndo) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "settings.sorvane", {}, {}, {});
    auto& ui = *document.window();
    auto* steps = ui.findChild<QLineEdit*>("stepsPerDayField");
    auto* first = ui.findChild<QLineEdit*>("dimensionsFirstField");
    auto* second = ui.findChild<QLineEdit*>("dimensionsSecondField");
    auto* startDay = ui.findChild<QDateTimeEdit*>("startDayEdit");
    ASSERT_TRUE(steps && first && second && startDay);
    EXPECT_EQ(steps->text(), "10");
    EXPECT_EQ(first->text(), "1");

    // Selecting the text first makes the typing replace "10" instead of adding to it. The keys "2"
    // and "4" change the record one after the other, yet merge into one step.
    steps->selectAll();
    QTest::keyClicks(steps, "24");
    EXPECT_EQ(document->theDictionary()->text("stepsPerDay"), "24");
    EXPECT_TRUE(document->isDocumentEdited());
    // Typing in one field is one step of undo.
    EXPECT_EQ(document->undoStack().count(), 1);

    // Two fields share one text in the record, so a change to the second must keep the first: "{
    // 1, 1 }" becomes "{ 1, 3 }".
    second->selectAll();
    QTest::keyClicks(second, "3");
    EXPECT_EQ(document->theDictionary()->text("dimensions"), "{ 1, 3 }");

    startDay->setDateTime(QDateTime(QDate(2003, 4, 5), QTime(6, 0), Qt::UTC));
    EXPECT_EQ(document->theDictionary()->value("startDay").toDateTime(),
              QDateTime(QDate(2003, 4, 5), QTime(6, 0), Qt::UTC));

    // Goes back to the saved state, where the document must count as unedited again.
    while (document->undoStack().canUndo())
        document->undoStack().undo();
    EXPECT_EQ(steps->text(), "10");
    EXPECT_EQ(second->text(), "1");
    EXPECT_EQ(document->theDictionary()->text("dimensions"), "{ 1, 1 }");
    EXPECT_EQ(document->theDictionary()->value("startDay").toDateTime(), referenceDate());
    EXPECT_EQ(startDay->dateTime(), referenceDate());
    EXPECT_FALSE(document->isDocumentEdited());

    // A change made outside the window shows in it and marks the document edited.
    document->theDictionary()->setValue("runLength", QStringLiteral("365"));
    EXPECT_EQ(ui.findChild<QLineEdit*>("runLengthField")->text(), "365");
    EXPECT_TRUE(document->isDocumentEdited());
    // It is an undo step of its own, which puts the old value back.
    EXPECT_EQ(document->undoStack().count(), 1);
    document->undoStack().undo();
    EXPECT_EQ(document->theDictionary()->text("runLength"), "100");
    EXPECT_EQ(ui.findChild<QLineEdit*>("runLengthField")->text(), "100");
    EXPECT_FALSE(document->isDocumentEdited());
}

// Typing merges within one field only; a field that reads as what is held keeps its text; undo
// and redo of a change made outside the window add no steps of their own.
TEST(DocumentWindowTest, EachFieldIsAStepOfItsOwnAndUndoAddsNoSteps) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "fields.sorvane", {}, {}, {});
    auto& ui = *document.window();
    auto* steps = ui.findChild<QLineEdit*>("stepsPerDayField");
    auto* runLength = ui.findChild<QLineEdit*>("runLengthField");
    auto* first = ui.findChild<QLineEdit*>("dimensionsFirstField");
    ASSERT_TRUE(steps && runLength && first);
    // "24" and "8" go into the same field in a row and merge; "5" in another field breaks the run,
    // so "6" starts a new step. That makes three, and one undo leads back to "8", not to "10".
    const std::pair<QLineEdit*, const char*> typing[] = {
        {steps, "24"}, {steps, "8"}, {runLength, "5"}, {steps, "6"}};
    for (const auto& [field, text] : typing) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    EXPECT_EQ(document->undoStack().count(), 3);
    EXPECT_EQ(document->theDictionary()->text("stepsPerDay"), "6");
    document->undoStack().undo();
    EXPECT_EQ(document->theDictionary()->text("stepsPerDay"), "8");

    first->selectAll();
    // "2." reads as 2, which the record already holds after the first key. Were the field
    // rewritten from the record at that moment, the point would vanish and the "5" would make 25
    // instead of 2.5.
    QTest::keyClicks(first, "2.");
    EXPECT_EQ(first->text(), "2.");
    EXPECT_EQ(document->theDictionary()->text("dimensions"), "{ 2, 1 }");
    QTest::keyClicks(first, "5");
    EXPECT_EQ(document->theDictionary()->text("dimensions"), "{ 2.5, 1 }");

    const int count = document->undoStack().count();
    document->theDictionary()->setValue("reportStep", QStringLiteral("5"));
    ASSERT_EQ(document->undoStack().count(), count + 1);
    // Undo and redo write to the record as well. Taken for outside changes, those writes would
    // push steps of their own and change the count.
    document->undoStack().undo();
    document->undoStack().redo();
    document->undoStack().undo();
    EXPECT_EQ(document->undoStack().count(), count + 1);
    EXPECT_EQ(document->theDictionary()->text("reportStep"), "10");
    // Writing what the record already holds is no change.
    document->theDictionary()->setValue("reportStep", QStringLiteral("10"));
    // The index tells more than the count here. One undone step is still on the stack, and a new
    // step would replace it, leaving the count the same but moving the index up by one.
    EXPECT_EQ(document->undoStack().index(), count);
}

// Follows a record through three stages: edited and saved under a new name, read back by a second
// document, then changed again and reverted.
TEST(DocumentWindowTest, SaveReopenAndRevertKeepTheRecord) {
    QTemporaryDir folder;
    const QString path = copyExample(folder.path(), "pump.sorvane", "pump-model.xml");
    auto document = openDocument(path);
    // Dropped above row 0, the port gets a row of its own.
    const auto drag = DragData::portDrag(PasteboardTypes::outputPath, "/World/Pump/flow");
    ASSERT_TRUE(document->tableModel(SetupTableKind::Outputs)
                    .acceptDrop(drag.get(), 0, DropOperation::Above));
    document->theDictionary()->setValue("runLength", QStringLiteral("12"));
    const QVariantMap edited = document->theDictionary()->values();
    ASSERT_TRUE(document->isDocumentEdited());

    const QString copy = QDir(folder.path()).filePath("saved.sorvane");
    QString error;
    ASSERT_TRUE(document->writeToFile(copy, &error)) << error.toStdString();
    // Saving makes the present state the clean one, and the document takes the new file's name,
    // which the title follows.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(document->fileName(), copy);
    EXPECT_EQ(document.window()->windowTitle(), "saved.sorvane[*]");
    // The first document goes before the second opens, so what is compared below comes from the
    // file.
    document.reset();

    // The relative model path now resolves against the new folder, which holds the model too.
    auto reopened = openDocument(copy);
    const QVariantMap values = reopened->theDictionary()->values();
    EXPECT_EQ(values.value("runLength"), edited.value("runLength"));
    EXPECT_EQ(portsOf(values.value("outputs").toList()), QStringList{"/World/Pump/flow"});
    EXPECT_EQ(values.value("steppers"), edited.value("steppers"));
    EXPECT_EQ(values.value("startDay"), edited.value("startDay"));
    EXPECT_EQ(reopened->outlineModel().rowCount(), 1);

    // One change goes through a table and one through the record; the revert must take back both,
    // in the models and in the fields.
    reopened.shown().addOrRemoveStepper(TableSegment::Add);
    reopened->theDictionary()->setValue("reportStep", QStringLiteral("99"));
    ASSERT_TRUE(reopened->isDocumentEdited());
    ASSERT_TRUE(reopened->revertToSaved(&error)) << error.toStdString();
    EXPECT_EQ(reopened->theDictionary()->values(), values);
    EXPECT_EQ(reopened->tableModel(SetupTableKind::Steppers).rowCount(), 1);
    EXPECT_EQ(reopened.window()->findChild<QLineEdit*>("reportStepField")->text(), "10");
    EXPECT_FALSE(reopened->isDocumentEdited());
    // A revert is not a step of undo: the changes it dropped cannot be brought back.
    EXPECT_FALSE(reopened->undoStack().canUndo());
}

// A failed revert must not cost the user the unsaved changes.
TEST(DocumentWindowTest, ARevertThatCannotReadKeepsTheRecord) {
    QTemporaryDir folder;
    const QString path = copyExample(folder.path(), "pump.sorvane", "pump-model.xml");
    auto document = openDocument(path);
    document->theDictionary()->setValue("runLength", QStringLiteral("12"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The element is never closed, so the file is not well-formed XML.
    file.write("<Simulation>");
    // Closing writes out the buffered text, so the revert reads the broken file.
    file.close();
    QString error;
    EXPECT_FALSE(document->revertToSaved(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(document->theDictionary()->text("runLength"), "12");
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST(DocumentWindowTest, ADropEventOnTheViewLandsOnOrAboveARow) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "view.sorvane",
                                  rowsWithPorts({"/P/a", "/P/b"}, "outputPath", "/o.txt"), {}, {});
    document.makeWindow().showWindows();
    // The outputs are on the second tab. The table must be visible and laid out before the row
    // positions below mean anything.
    windowPart<QTabWidget>(document.window(), "tabView")->setCurrentIndex(1);
    QTableView* view = windowPart<QTableView>(document.window(), "outputTable");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(document.window()));
    // Taken once for both drops: the first one changes a row without adding any, so the second row
    // stays in place.
    const QRect second = view->visualRect(view->model()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    const auto drop = [&](QPoint at) {
        const auto drag = DragData::portDrag(PasteboardTypes::outputPath, "/P/new");
        // As the platform delivers them: enter, move, drop, each starting out not accepted.
        QDragEnterEvent enter(at, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QCoreApplication::sendEvent(view->viewport(), &move);
        // Drag events take whole pixels, while a drop takes a QPointF. The answer is whether the
        // view accepted this last event.
        QDropEvent event(QPointF(at), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    };
    // In the middle of a row: on it.
    EXPECT_TRUE(drop(second.center()));
    // A drop on a row swaps its port, "/P/b" for "/P/new", and adds no row; the row's other
    // values, such as its output path, stay.
    EXPECT_EQ(portsOf(document->tableModel(SetupTableKind::Outputs).arrangedObjects()),
              (QStringList{"/P/a", "/P/new"}));
    EXPECT_EQ(document->tableModel(SetupTableKind::Outputs)
                  .arrangedObjects()[1]
                  .toMap()
                  .value("outputPath"),
              "/o.txt");
    // At the top edge of a row: above it.
    EXPECT_TRUE(drop(QPoint(second.center().x(), second.top() + 1)));
    // A drop above the second row inserts one there: the new "/P/new" is at row 1, and the one
    // from the first drop moves down to row 2.
    EXPECT_EQ(portsOf(document->tableModel(SetupTableKind::Outputs).arrangedObjects()),
              (QStringList{"/P/a", "/P/new", "/P/new"}));
    document.shown().close();
}

} // namespace
} // namespace sorvane::test
