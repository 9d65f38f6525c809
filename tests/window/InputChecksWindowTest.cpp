// What the window does with input that could hurt: bad text through the real cell editors, marks
// on values the run would refuse, model paths that are no model, keys that remove rows, and
// documents that must read back as they were saved.
#include "WindowTestSupport.h"
#include "support/WindowParts.h"

#include "results/IndependentVariableList.h"
#include "run/RunToolbar.h"
#include "support/DeepModel.h"
#include "support/LogCapture.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/TestFiles.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"
#include "window/OutlineModel.h"
#include "window/RefusedMark.h"

#include <QAbstractItemDelegate>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

#include <cmath>
#include <optional>

namespace sorvane::test {
namespace {

// The build defines SORVANE_EXAMPLES_DIR; it must expand to a plain string literal, because
// QStringLiteral pastes a prefix onto it while compiling.
QString examplesDir() {
    return QStringLiteral(SORVANE_EXAMPLES_DIR);
}

// QVariant::fromValue on a float keeps the type Float. The cell test and the save test both branch
// on that type to compare the sign of zero, so a double here would quietly skip those checks.
Row stepperRow(const QString& port, float start, float step, float stop) {
    return Row{{"portPath", port},
               {"start", QVariant::fromValue(start)},
               {"step", QVariant::fromValue(step)},
               {"stop", QVariant::fromValue(stop)}};
}

// This is the model among the examples themselves, so tests only read it. A test that needs the
// model beside its document copies it into its own temporary folder first.
QString pumpModel() {
    return QDir(examplesDir()).filePath("pump-model.xml");
}

// Opens the cell's editor in the real view, types `text` into it and presses Return; gives the
// editor when it is still open (the text was refused), or null when the edit was taken.
QLineEdit* typeIntoCell(QTableView* view, const QModelIndex& index, const QString& text) {
    // Null has a second meaning: it also comes back when the view opened no editor at all. A
    // caller that expects an edit to be taken therefore also has to check the stored value, as the
    // tests below do.
    view->setCurrentIndex(index);
    view->edit(index);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    if (!editor)
        return nullptr;
    // The text is set whole instead of typed key by key, so that characters no ordinary key gives,
    // such as U+0001 or a no-break space, reach the check. Only the Return that follows is a real
    // key event.
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's delegate does not commit on Return itself but queues the commit, and a closed editor is
    // only marked for later deletion. The first call delivers the commit. The second names
    // DeferredDelete because such events otherwise wait for an event loop; without it an accepted
    // editor would still be found below and be taken for a refused one.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return view->viewport()->findChild<QLineEdit*>();
}

// Escape drops the refused text without committing it. The deferred delete is then forced, so that
// the next search of the viewport cannot find the old editor. With no editor open this does
// nothing.
void closeEditor(QTableView* view) {
    if (auto* editor = view->viewport()->findChild<QLineEdit*>()) {
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each case goes through view, delegate and model as a user's edit would, and is judged by two
// things: whether the editor stayed open and what the record holds afterwards.
TEST(InputChecksWindow, BadTextsThroughTheRealCellEditors) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "cells.sorvane", {}, {},
                                  RowList{stepperRow("/World/Pump/rate", 1, 1, 3)}, pumpModel());
    document.makeWindow().showWindows();
    QTableView* view = windowPart<QTableView>(document.window(), "stepperTable");
    SetupTableModel& model = document->tableModel(SetupTableKind::Steppers);
    const QModelIndex start = model.index(0, 1);
    const QModelIndex port = model.index(0, 0);

    // A case with a value in `stored` must be taken and close the editor; one without must leave
    // the editor open with `said` as its tooltip. For accepted cases `said` stays empty and is not
    // looked at.
    struct Case {
        const char* what;
        QModelIndex cell;
        QString text;
        std::optional<QVariant> stored; // nothing: refused, the cell keeps its value
        QString said;                   // what the refused editor's tooltip says
    };
    // Expects the text as the message shows it, not as it was typed: a control character appears
    // as its visible picture, the code plus U+2400. U+0001 becomes U+2401 and U+001B becomes
    // U+241B, which is why the cases pass the picture here.
    const auto formatter = [](const QString& text) {
        return QString::fromUtf8("“%1” is not a number.").arg(text);
    };
    // The limit is the largest finite float. 1e39 still fits a double and 1e400 does not, yet both
    // must give this same message, and so must the 41 nines, which come to almost 1e41.
    const auto tooLarge = [](const QString& text) {
        return QString::fromUtf8("“%1” is too large: the largest number allowed is "
                                 "3.4028235e+38.")
            .arg(text);
    };
    const Case cases[] = {
        {"beyond single precision", start, "1e39", std::nullopt, tooLarge("1e39")},
        {"beyond double precision", start, "1e400", std::nullopt, tooLarge("1e400")},
        {"NaN text", start, "NaN", std::nullopt, formatter("NaN")},
        {"huge integer", start, "9" + QString(40, '9'), std::nullopt,
         tooLarge("9" + QString(40, '9'))},
        {"control character in a number", start, QString("2\x01"), std::nullopt,
         formatter(QString::fromUtf8("2␁"))},
        {"leading no-break space", start, QString::fromUtf8("\u00a02"), QVariant(2.0f), {}},
        {"trailing no-break space", start, QString::fromUtf8("2.5\u00a0"), QVariant(2.5f), {}},
        {"negative zero", start, "-0", QVariant(-0.0f), {}},
        {"control character in a port", port, QString("/World/Pump/rate\x01"), std::nullopt,
         QString::fromUtf8("The text “/World/Pump/rate␁” holds the control character U+0001, "
                           "which a document cannot hold.")},
        {"escape in a port", port, QString("\x1b[2J"), std::nullopt,
         QString::fromUtf8("The text “␛[2J” holds the control character U+001B, which a "
                           "document cannot hold.")},
        {"plain port", port, "/World/Pump/rate", QVariant(QString("/World/Pump/rate")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = model.table().columns[c.cell.column()].key;
        // Read anew for each case, because accepted texts change the same row: the start begins at
        // 1 and becomes 2, 2.5 and then negative zero. A refused text has to leave whatever the
        // case before it stored.
        const QVariant before = document->theDictionary()->rows("steppers")[0].toMap().value(key);
        QLineEdit* open = typeIntoCell(view, c.cell, c.text);
        const QVariant after = document->theDictionary()->rows("steppers")[0].toMap().value(key);
        if (c.stored) {
            EXPECT_EQ(open, nullptr) << "the editor stayed open";
            EXPECT_EQ(after, *c.stored);
            // Zero and negative zero compare equal, so the check above would pass if "-0" had been
            // stored as 0. Only the sign bit tells them apart.
            if (after.typeId() == QMetaType::Float) {
                EXPECT_EQ(std::signbit(after.toFloat()), std::signbit(c.stored->toFloat()));
            }
        } else {
            // An assertion that ends the test, since the tooltip is read through this pointer on
            // the next line.
            ASSERT_NE(open, nullptr) << "a refused text closed the editor";
            EXPECT_EQ(open->toolTip(), c.said);
            EXPECT_EQ(after, before);
            // The refused editor must go before the next case, or the next search of the viewport
            // could find it instead of a fresh one.
            closeEditor(view);
        }
    }
    // The model refuses the same whatever way a value comes.
    EXPECT_FALSE(model.setData(start, QVariant::fromValue(INFINITY)));
    // Here no editor is involved: setData itself has to return false, so a value that reaches the
    // model by another way meets the same check.
    EXPECT_FALSE(model.setData(port, QString("a\x02")));
}

// The first row has its stop at 1, below its start at 3; the second has a step of 0 and a port
// that is not in the pump model. Each fault marks only the cell it belongs to, with both a tooltip
// and a background. Messages count rows from 1, so model row 0 is stepper 1.
TEST(InputChecksWindow, AStepperStopBelowItsStartIsMarkedBeforeTheRun) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "marks.sorvane", {}, {},
                                  RowList{stepperRow("/World/Pump/rate", 3, 1, 1),
                                          stepperRow("/World/Pump/nothing", 1, 0, 2)},
                                  pumpModel());
    SetupTableModel& model = document->tableModel(SetupTableKind::Steppers);
    const QString stopBelow =
        QStringLiteral("The Stop of stepper 1 (/World/Pump/rate) lies below its Start.");
    EXPECT_EQ(model.index(0, 3).data(Qt::ToolTipRole).toString(), stopBelow);
    EXPECT_TRUE(model.index(0, 3).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.index(0, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.index(1, 2).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("The Step of stepper 2 (/World/Pump/nothing) must be above 0; it "
                                "is “0”."));
    // A port the model does not have.
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("The Port “/World/Pump/nothing” names no port of the model."));
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());

    // Mending the cell takes the mark away at once.
    ASSERT_TRUE(model.setData(model.index(0, 3), QStringLiteral("5")));
    // With the stop at 5 the row runs from 3 to 5 and is in order. The mark is worked out from the
    // current values, so no separate call is needed to clear it.
    EXPECT_FALSE(model.index(0, 3).data(Qt::ToolTipRole).isValid());

    // The run refuses with the same words as long as the mark is there.
    ASSERT_TRUE(model.setData(model.index(0, 3), QStringLiteral("0")));
    QString error;
    // Both rows are wrong at this point, the first by its stop of 0 and the second by its step of
    // 0. The error is that of the first row, word for word the tooltip of its marked cell.
    EXPECT_FALSE(constructIndependentVariables(*document->theDictionary(), &error));
    EXPECT_EQ(error, stopBelow);
}

// Each stepper row shows how many values it gives and the last, counted as the run counts them,
// and follows an edit of its start, step or stop.
TEST(InputChecksWindow, TheSteppersTableShowsEachRowsCountAndLastValue) {
    struct Case {
        float start, step, stop;
        const char* shown;
    };
    // As floats, ten values of 1.1 would end at 11.000001. That lies past a stop of 11, so the
    // first row gives nine values, but within 11.05, so the second gives ten. From 0 to 2 by 0.5
    // there are five: 0, 0.5, 1, 1.5 and 2. A single value is shown without the word "last".
    const Case cases[] = {
        {1.1f, 1.1f, 11.0f, "9, last 9.900001"}, // single precision stops short of 11
        {1.1f, 1.1f, 11.05f, "10, last 11.000001"},
        {0.0f, 0.5f, 2.0f, "5, last 2"},
        {3.0f, 1.0f, 3.0f, "1, 3"},
        {3.0f, 1.0f, 2.0f, ""}, // a stop below the start is marked, not counted
    };
    // The rows are added in the order of the cases, so table row r shows case r; the loop below
    // relies on that.
    RowList rows;
    for (const Case& c : cases)
        rows.append(stepperRow("/World/Pump/rate", c.start, c.step, c.stop));
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "counts.sorvane", {}, {}, rows, pumpModel());
    document.makeWindow().showWindows();
    SetupTableModel& model = document->tableModel(SetupTableKind::Steppers);
    // The column follows port, start, step and stop, hence index 4 of 5. Its text is computed from
    // the row, so it can be neither edited nor set. A table without such a column, like that of
    // the outputs, answers -1.
    const int column = model.valuesColumn();
    ASSERT_EQ(column, 4);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QStringLiteral("Values"));
    EXPECT_EQ(document->tableModel(SetupTableKind::Outputs).valuesColumn(), -1);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        EXPECT_EQ(model.data(model.index(r, column)).toString(),
                  QString::fromLatin1(cases[r].shown))
            << r;
        EXPECT_FALSE(model.flags(model.index(r, column)) & Qt::ItemIsEditable);
    }
    // An edit of the stop changes what the row shows.
    ASSERT_TRUE(model.setData(model.index(0, 3), QVariant::fromValue(11.05f)));
    EXPECT_EQ(model.data(model.index(0, column)).toString(), QStringLiteral("10, last 11.000001"));
    EXPECT_FALSE(model.setData(model.index(0, column), QStringLiteral("3")));
    // The counting function is asked directly with the numbers of the first case and must give the
    // same 9 that its cell showed. It returns an optional, so presence is asserted before the
    // value is read.
    const auto single = stepperValueCount(1.1f, 1.1f, 11.0f);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(*single, 9u);
}

// Keys go to the fields one at a time, and the record and marks are checked with no Return or
// change of focus in between. Refusals and hints use different tints, and neither stops the text
// from reaching the record.
TEST(InputChecksWindow, SettingsFieldsAreMarkedWhileTyping) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "fields.sorvane", {}, {}, {}, pumpModel());
    auto& ui = *document.window();
    auto* runLength = ui.findChild<QLineEdit*>("runLengthField");
    auto* reportStep = ui.findChild<QLineEdit*>("reportStepField");
    ASSERT_TRUE(runLength && reportStep);
    EXPECT_TRUE(runLength->toolTip().isEmpty());
    EXPECT_TRUE(runLength->styleSheet().isEmpty());

    // Selecting everything first makes the keys replace the old text; without it "-5" would be
    // added to what the field already holds.
    runLength->selectAll();
    QTest::keyClicks(runLength, "-5");
    EXPECT_EQ(runLength->toolTip(),
              QString::fromUtf8("Run length must be a number of 0 or above; it is “-5”."));
    EXPECT_FALSE(runLength->styleSheet().isEmpty());
    EXPECT_EQ(document->theDictionary()->text("runLength"), "-5"); // the edit is not blocked

    // A run length of 0 runs one day: a hint, not a refusal.
    runLength->selectAll();
    QTest::keyClicks(runLength, "0");
    EXPECT_EQ(runLength->toolTip(), "A run length of 0 runs 1 day.");
    EXPECT_TRUE(runLength->styleSheet().contains(hintCellTint().name()));
    EXPECT_FALSE(runLength->styleSheet().contains(refusedCellTint().name()));

    // There is no selectAll here on purpose: ".5" follows the "0" already typed and makes "0.5". A
    // day has 10 steps in this document, so the run comes to 0.5 × 10 = 5 steps, and the hint on
    // the run length goes.
    QTest::keyClicks(runLength, ".5");
    EXPECT_TRUE(runLength->toolTip().isEmpty());
    // Now 5 steps long: a report step of 10 is longer than the run, which reports no rows.
    EXPECT_EQ(reportStep->toolTip(),
              "Report step (10 steps) is longer than the run (5 steps): the run reports no rows.");
    // The report step was not touched; it is marked because the run length changed. The two fields
    // are checked against each other, so an edit of one must also renew the mark on the other.
    EXPECT_TRUE(reportStep->styleSheet().contains(hintCellTint().name()));
    reportStep->selectAll();
    QTest::keyClicks(reportStep, "2.5");
    EXPECT_EQ(reportStep->toolTip(),
              QString::fromUtf8("Report step must be a whole number of steps; it is “2.5”."));
    runLength->selectAll();
    QTest::keyClicks(runLength, "1e39");
    EXPECT_EQ(runLength->toolTip(),
              QString::fromUtf8("Run length “1e39” is too large: the largest number allowed is "
                                "3.4028235e+38."));

    // Undo takes the values and their marks back.
    while (document->undoStack().canUndo())
        document->undoStack().undo();
    EXPECT_TRUE(runLength->toolTip().isEmpty());
    EXPECT_TRUE(reportStep->toolTip().isEmpty());
}

// A model path that is a FIFO, a folder or no model is refused at once, with the reason on the
// settings tab; nothing waits for a writer.
TEST(InputChecksWindow, AModelPathThatGivesNoModelSaysWhy) {
    // All four paths end in .xml, so the name alone cannot give them away: the reason has to come
    // from what is found at the path.
    QTemporaryDir folder;
    const QString fifo = QDir(folder.path()).filePath("fifo.xml");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and here
    // nobody does. Code that opened the path before checking its kind would hang this test, not
    // fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = QDir(folder.path()).filePath("folder.xml");
    ASSERT_TRUE(QDir().mkdir(directory));
    const QString notXml = QDir(folder.path()).filePath("notes.xml");
    ASSERT_TRUE(writeTestFile(notXml, "just words"));
    struct Case {
        QString path;
        QString said;
    };
    for (const Case& c : {Case{fifo, "is not a file."}, Case{directory, "is not a file."},
                          Case{notXml, "is not a model document."},
                          Case{QDir(folder.path()).filePath("gone.xml"), "does not exist."}}) {
        SCOPED_TRACE(c.path.toStdString());
        LogCapture log;
        auto document = savedDocument(folder.path(), "model.sorvane", {}, {}, {}, c.path);
        auto* label = document.window()->findChild<QLabel*>("modelPathLabel");
        ASSERT_TRUE(label);
        // The label may hold more than the reason, so it is only searched for it, while the
        // tooltip must end with it. The outline must be empty as well.
        EXPECT_TRUE(label->text().contains(c.said)) << label->text().toStdString();
        EXPECT_TRUE(label->toolTip().endsWith(c.said)) << label->toolTip().toStdString();
        EXPECT_EQ(document->outlineModel().rowCount(), 0);
        // Every activation looks again, as quickly.
        document->updateModelTree();
    }
    // Choosing a real model takes the reason away.
    auto document = savedDocument(folder.path(), "model.sorvane", {}, {}, {}, fifo);
    // The document starts with the FIFO as its model, so this shows a move from a refused path to
    // a good one: the label becomes exactly the new path and the tooltip is emptied.
    document->modelWasChosen(pumpModel());
    auto* label = document.window()->findChild<QLabel*>("modelPathLabel");
    EXPECT_EQ(label->text(), pumpModel());
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST(InputChecksWindow, AModelNameTheDocumentOrTheSystemCannotHoldIsNotChosen) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "choose.sorvane", {}, {}, {}, pumpModel());
    ScriptedAlertPresenter alerts;
    // For the length of this scope alerts go to the scripted presenter, which records them, so the
    // test can read their text without a person closing a dialog.
    AlertService::ScopedPresenter scoped(&alerts);
    const QDir dir(folder.path());
    // Three limits are tried: a character the document cannot hold; a name of 300 + 4 = 304 bytes,
    // over the 255 a name may have; and a path of more than 5000 bytes, over the usual 4096 on
    // Linux. The slash put at position 200 of the last one splits it into a folder and a file
    // name.
    const std::pair<QString, const char*> cases[] = {
        {dir.filePath(QString("model\x07.xml")), "U+0007"},
        {dir.filePath(QString(300, 'm') + ".xml"), "a name of 304 bytes"},
        {dir.filePath(QString(5000, 'm').replace(200, 1, '/')), "the system takes paths"},
    };
    for (const auto& [path, said] : cases) {
        // Cleared for each case, so that the count of one below belongs to this choice alone. The
        // refused path must also leave the record as it was and add no undo step.
        alerts.clear();
        document->modelWasChosen(path);
        ASSERT_EQ(alerts.requests().size(), 1) << said;
        EXPECT_TRUE(alerts.requests()[0].informativeText.contains(QString::fromUtf8(said)))
            << alerts.requests()[0].informativeText.toStdString();
        EXPECT_EQ(document->theDictionary()->text("modelPath"), pumpModel());
        EXPECT_EQ(document->undoStack().count(), 0);
    }
}

// An output file name longer than the system takes is refused in the cell, as it is typed.
TEST(InputChecksWindow, AnOutputFileNameTooLongIsRefusedWhereItIsTyped) {
    QTemporaryDir folder;
    auto document =
        savedDocument(folder.path(), "outputs.sorvane",
                      RowList{Row{{"portPath", "/World/Pump/flow"}, {"outputPath", "flow.txt"}}},
                      {}, {}, pumpModel());
    document.makeWindow().showWindows();
    QTableView* view = windowPart<QTableView>(document.window(), "outputTable");
    SetupTableModel& model = document->tableModel(SetupTableKind::Outputs);
    // The column is looked up by key, so the test does not depend on the order of the columns. The
    // loop has no end test of its own: the table must have an outputPath column.
    int column = 0;
    while (model.table().columns[column].key != "outputPath")
        ++column;
    // 256 is the first length refused and 255, tried below, the last one taken. The letter f is
    // one byte in UTF-8, so characters and bytes agree here.
    QLineEdit* open = typeIntoCell(view, model.index(0, column), QString(256, 'f'));
    ASSERT_NE(open, nullptr) << "a refused name closed the editor";
    EXPECT_EQ(open->toolTip(), "The file name holds a name of 256 bytes; the system takes names "
                               "of at most 255.");
    closeEditor(view);
    EXPECT_EQ(document->theDictionary()->rows("outputs")[0].toMap().value("outputPath"),
              "flow.txt");
    EXPECT_EQ(typeIntoCell(view, model.index(0, column), QString(255, 'f')), nullptr);
    EXPECT_EQ(document->theDictionary()->rows("outputs")[0].toMap().value("outputPath"),
              QString(255, 'f'));
}

TEST(InputChecksWindow, DeleteAndBackspaceRemoveTheSelectedRowsThroughUndo) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "keys.sorvane", {}, {},
                                  rowsWithPorts({"/W/a", "/W/b", "/W/c", "/W/d"}));
    document.makeWindow().showWindows();
    QTableView* view = windowPart<QTableView>(document.window(), "stepperTable");
    view->setFocus();
    // Rows 1 and 2 are selected in columns 0 to 3 only, which leaves out the computed Values
    // column. A row need not be selected over its full width to be removed.
    view->selectionModel()->select(
        QItemSelection(view->model()->index(1, 0), view->model()->index(2, 3)),
        QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(portsOf(document->theDictionary()->rows("steppers")), (QStringList{"/W/a", "/W/d"}));
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(portsOf(document->theDictionary()->rows("steppers")), QStringList{"/W/d"});
    // Nothing selected: nothing happens, and nothing is marked edited.
    view->selectionModel()->clearSelection();
    const int steps = document->undoStack().count();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(document->undoStack().count(), steps);

    // Two key presses made two undo steps, although the first removed two rows: one removal is one
    // step, however many rows it takes. Undoing both returns to the saved state, so the document
    // no longer counts as edited.
    ASSERT_EQ(document->undoStack().count(), 2);
    document->undoStack().undo();
    document->undoStack().undo();
    EXPECT_EQ(portsOf(document->theDictionary()->rows("steppers")),
              (QStringList{"/W/a", "/W/b", "/W/c", "/W/d"}));
    EXPECT_FALSE(document->isDocumentEdited());
}

// Every kind of value the window can produce reads back as it was saved; a value the file could
// not give back fails the save and leaves the old file.
TEST(InputChecksWindow, SaveAndReopenKeepsEveryKindOfValue) {
    QTemporaryDir folder;
    auto document = savedDocument(folder.path(), "kinds.sorvane", {}, {}, {}, pumpModel());
    // The values are set directly on the record, without the checks of fields and cells, to try
    // the edges of the format: letters outside ASCII, spaces around a number that must survive,
    // and a number kept as the text "1e-3".
    SettingsRecord& record = *document->theDictionary();
    record.setValue("modelPath", QString::fromUtf8("mödel with spaces ü.xml"));
    record.setValue("startDay", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    record.setValue("runLength", QStringLiteral("1e-3"));
    record.setValue("stepsPerDay", QStringLiteral("  24 "));
    record.setValue("reportStep", QStringLiteral("1"));
    record.setValue("dimensions", pairText(3, 2));
    record.setValue("outputs", RowList{Row{{"portPath", QString::fromUtf8("/World/Pümp/flow")},
                                           {"outputPath", "out file.txt"}}});
    record.setValue("initializations", RowList{Row{{"portPath", "/World/Pump/rate"},
                                                   {"coordinates", "{ 2, 1 }"},
                                                   {"value", QVariant::fromValue(-0.0f)}}});
    // The first row holds the lowest and highest finite floats and, as its step, the smallest
    // float above zero. The second has fractions with no exact binary form, which can need nine
    // significant digits to read back unchanged. The third has a port only, so missing keys are
    // tried too.
    record.setValue("steppers",
                    RowList{stepperRow("/World/Pump/rate", -3.4028235e38f, 1e-45f, 3.4028235e38f),
                            stepperRow("/W/x", 0.1f, 1.0f / 3.0f, 123456.789f),
                            Row{{"portPath", "/W/empty"}}});
    const QString path = QDir(folder.path()).filePath("kinds.sorvane");
    QString error;
    ASSERT_TRUE(document->writeToFile(path, &error)) << error.toStdString();
    const QVariantMap saved = record.values();

    auto reopened = WindowedDocument();
    ASSERT_TRUE(reopened->readFromFile(path, &error)) << error.toStdString();
    const QVariantMap read = reopened->theDictionary()->values();
    // Both sides are turned into text before comparing, so the check is about what a value says
    // and not about which type the reader gave it.
    for (const char* key : {"modelPath", "runLength", "stepsPerDay", "reportStep", "dimensions"})
        EXPECT_EQ(recordText(read.value(key)), recordText(saved.value(key))) << key;
    EXPECT_EQ(read.value("startDay").toDateTime(), saved.value("startDay").toDateTime());
    for (const char* list : {"outputs", "initializations", "steppers"}) {
        const RowList a = saved.value(list).toList();
        const RowList b = read.value(list).toList();
        ASSERT_EQ(a.size(), b.size()) << list;
        for (qsizetype r = 0; r < a.size(); ++r) {
            const Row ra = a[r].toMap();
            const Row rb = b[r].toMap();
            // The walk goes over the keys of the saved row, so a key lost on the way shows up as a
            // text that differs.
            for (auto it = ra.begin(); it != ra.end(); ++it) {
                EXPECT_EQ(recordText(rb.value(it.key())), recordText(it.value()))
                    << list << " " << it.key().toStdString();
                // Numbers read back as exactly the same float, the sign of zero too.
                if (it.value().typeId() == QMetaType::Float) {
                    const float back = recordNumber(rb.value(it.key()));
                    EXPECT_EQ(back, it.value().toFloat());
                    EXPECT_EQ(std::signbit(back), std::signbit(it.value().toFloat()));
                }
            }
        }
    }

    // What cannot read back is not written, and the file keeps the last good save.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes of the good save are kept to compare with the file after the failed one. Equal
    // bytes show that the refusal came without the file being cut short or partly replaced.
    const QByteArray before = file.readAll();
    file.close();
    record.setValue("runLength", QString("5\x01"));
    EXPECT_FALSE(document->writeToFile(path, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("5␁"))) << error.toStdString();
    EXPECT_TRUE(error.contains("U+0001")) << error.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(InputChecksWindow, ADeepModelOpensInTheWindow) {
    QTemporaryDir folder;
    const QString model = QDir(folder.path()).filePath("deep.xml");
    // With 40000 levels, code that calls itself once per level could run out of stack while
    // reading the model or building the outline, so this test guards against such recursion.
    ASSERT_TRUE(writeTestFile(model, deepChainModel(40000)));
    auto document = savedDocument(folder.path(), "deep.sorvane", {}, {}, {}, model);
    const OutlineModel& outline = document->outlineModel();
    ASSERT_EQ(outline.rowCount(), 1);
    int depth = 0;
    QModelIndex index = outline.index(0, 0);
    // Each level of the chain has more than two rows and the pump at its end does not, so
    // following the first child stops at the pump. The walk is a loop, so the test itself uses no
    // stack for the depth.
    while (outline.rowCount(index) > 2) {
        index = outline.index(0, 0, index);
        ++depth;
    }
    EXPECT_EQ(depth, 40000);
    EXPECT_EQ(index.data().toString(), "Pump");
    EXPECT_EQ(outline.depth(), 40000 + 3); // the levels, the pump, its groups, their ports
    // The view opens the first levels only, so laying it out cannot run out of stack.
    QTreeView* view = windowPart<QTreeView>(document.window(), "outlineView");
    EXPECT_TRUE(view->isExpanded(outline.index(0, 0)));
    document.makeWindow().showWindows();
    QCoreApplication::processEvents();
}

// An output row naming the document itself, its model or another row's file is marked red with
// the reason, and Run waits, saying why, until the row is mended.
TEST(InputChecksWindow, OutputRowsOverTheRunsOwnFilesAreMarkedAndRunWaits) {
    QTemporaryDir folder;
    // The model is copied beside the document so that the plain name "pump-model.xml" in an output
    // row, taken relative to the document's folder, leads to the model itself.
    const QString model = QDir(folder.path()).filePath("pump-model.xml");
    ASSERT_TRUE(QFile::copy(pumpModel(), model));
    const auto output = [](const QString& file) {
        return Row{{"portPath", "/World/Pump/flow"}, {"outputPath", file}};
    };
    // "a.txt" and "./a.txt" differ as text but name one file, so the comparison has to be made on
    // the resolved paths. Both rows of the pair are marked, with the same message.
    auto document = savedDocument(folder.path(), "own.sorvane",
                                  RowList{output("own.sorvane"), output("a.txt"), output("./a.txt"),
                                          output("pump-model.xml")},
                                  {}, {}, model);
    document.makeWindow().showWindows();
    SetupTableModel& table = document->tableModel(SetupTableKind::Outputs);
    const int file = 1; // the file column
    ASSERT_EQ(table.table().columns[file].key, QString("outputPath"));
    struct Mark {
        int row;
        QString says; // empty: no mark
    };
    const Mark marks[] = {
        {0, "Output row 1 writes to the simulation document itself."},
        {1, "Output rows 2 and 3 write to the same file ./a.txt."},
        {2, "Output rows 2 and 3 write to the same file ./a.txt."},
        {3, "Output row 4 writes to the model document " + model + "."},
    };
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.row);
        EXPECT_EQ(table.index(mark.row, file).data(Qt::ToolTipRole).toString(), mark.says);
        EXPECT_TRUE(table.index(mark.row, file).data(Qt::BackgroundRole).isValid());
    }
    RunToolbar& commands = document->run().commands();
    commands.refresh();
    EXPECT_FALSE(commands.runAction()->isEnabled());
    // Four rows are marked, but the tooltip begins with the reason of the first one.
    EXPECT_TRUE(commands.runAction()->toolTip().startsWith("Run is unavailable: " + marks[0].says))
        << commands.runAction()->toolTip().toStdString();

    // Mended row by row, the marks go, and Run comes back once the last one has.
    ASSERT_TRUE(table.setData(table.index(0, file), QStringLiteral("flow.txt")));
    // Only the third row is changed, yet the second loses its mark too, since the clash was
    // between the two. Run stays off because row 4 still names the model.
    ASSERT_TRUE(table.setData(table.index(2, file), QStringLiteral("b.txt")));
    EXPECT_FALSE(table.index(0, file).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(table.index(1, file).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(commands.runAction()->isEnabled());
    ASSERT_TRUE(table.setData(table.index(3, file), QStringLiteral("c.txt")));
    // refresh() is not called again after the edits: the change to the last marked row is enough
    // to bring the action and its usual tooltip back.
    EXPECT_TRUE(commands.runAction()->isEnabled());
    EXPECT_EQ(commands.runAction()->toolTip(), QStringLiteral("Run the simulation"));
}

} // namespace
} // namespace sorvane::test
