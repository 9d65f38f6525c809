/*
 * Checks how drags, the add and remove segments and cell edits change the rows of a document's
 * three setup tables. Most tests build a drag as QMimeData, hand it to a table model's
 * validateDrop, dropMimeData or acceptDrop, and read the rows back through the model. Accepted
 * edits land on the document's undo stack, so many tests also undo them and expect the document to
 * count as unedited again. That only works because the fixture starts from a file that has just
 * been read. moveRows, the reordering step, is tested first without a document.
 */
#include "WindowTestSupport.h"
#include "support/WindowParts.h"

#include "document/RowMove.h"
#include "window/DragData.h"
#include "window/PasteboardTypes.h"

#include <QMimeData>

namespace sorvane::test {
namespace {

using Kind = SetupTableKind;

class SetupTableDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The lists go in as outputs, initializations and steppers, so the tables start with two,
        // one and five rows; later tests rely on these counts. The second key in the output rows
        // lets a test see that a drop leaves it alone.
        document = savedDocument(folder.path(), QStringLiteral("drops.sorvane"),
                                 rowsWithPorts({"/P/a", "/P/b"}, "outputPath", "/data/a.txt"),
                                 rowsWithPorts({"/P/x"}, "value", "1"),
                                 rowsWithPorts({"A", "B", "C", "D", "E"}));
        ASSERT_FALSE(document->isDocumentEdited());
    }

    // Returns a list by value, so a copy taken before a drop can be compared with the rows after
    // it.
    RowList rows(Kind kind) { return document->tableModel(kind).arrangedObjects(); }

    // Declared before the document, so it is destroyed after it and the file's directory outlives
    // the document.
    QTemporaryDir folder;
    WindowedDocument document;
};

TEST(RowMoveTest, MovesRowsAboveTheDropRow) {
    const RowList abcde = rowsWithPorts({"A", "B", "C", "D", "E"});
    struct Case {
        QList<int> dragged;
        int dropRow;
        QStringList order;
        QList<int> selected;
    };
    // The drop row counts positions in the list before the move. With {0, 1} dropped at 4, both
    // rows leave from above the gap, so the block starts at 4 - 2 = 2 and fills 2 and 3. With {4,
    // 0} at 2 only A lies above, so the block starts at 1, and A still comes before E because list
    // order counts, not drag order. A drop row of 99 is taken as the end.
    const Case cases[] = {
        {{0, 1}, 4, {"C", "D", "A", "B", "E"}, {2, 3}},
        {{3}, 0, {"D", "A", "B", "C", "E"}, {0}},
        {{1}, 1, {"A", "B", "C", "D", "E"}, {1}},
        {{1}, 2, {"A", "B", "C", "D", "E"}, {1}},
        {{0, 4}, 5, {"B", "C", "D", "A", "E"}, {3, 4}},
        {{4, 0}, 2, {"B", "A", "E", "C", "D"}, {1, 2}},
        {{2}, 99, {"A", "B", "D", "E", "C"}, {4}},
    };
    for (const Case& c : cases) {
        const auto moved = moveRows(abcde, c.dragged, c.dropRow);
        ASSERT_TRUE(moved);
        EXPECT_EQ(portsOf(moved->rows), c.order) << c.dropRow;
        EXPECT_EQ(moved->movedPositions, c.selected) << c.dropRow;
    }
    // A drop row past the end is tolerated, but a dragged position outside 0 to 4, or no position
    // at all, gives no result.
    EXPECT_FALSE(moveRows(abcde, {5}, 0));
    EXPECT_FALSE(moveRows(abcde, {-1}, 0));
    EXPECT_FALSE(moveRows(abcde, {}, 0));
}

TEST_F(SetupTableDropTest, PortsOfTheWrongKindAreRefused) {
    const auto input = DragData::portDrag(PasteboardTypes::inputPath, "/P/rate");
    const auto output = DragData::portDrag(PasteboardTypes::outputPath, "/P/flow");
    struct Case {
        Kind table;
        const QMimeData* data;
    };
    // Pairs each table with a port type that it must refuse.
    for (const Case& c :
         {Case{Kind::Outputs, input.get()}, Case{Kind::Initializations, output.get()},
          Case{Kind::Steppers, output.get()}}) {
        SetupTableModel& model = document->tableModel(c.table);
        const RowList before = rows(c.table);
        DropOperation operation = DropOperation::Above;
        // Each entry point has to refuse by itself: a caller that goes straight to dropMimeData or
        // acceptDrop must not change rows just because it skipped validateDrop.
        EXPECT_EQ(model.validateDrop(c.data, operation), DragOperation::None);
        EXPECT_FALSE(model.canDropMimeData(c.data, Qt::CopyAction, 0, 0, {}));
        EXPECT_FALSE(model.dropMimeData(c.data, Qt::CopyAction, 0, 0, {}));
        EXPECT_FALSE(model.acceptDrop(c.data, 0, DropOperation::On));
        EXPECT_EQ(rows(c.table), before);
    }
    EXPECT_FALSE(document->isDocumentEdited());
    // A refused drop must not leave an undo step that does nothing.
    EXPECT_EQ(document->undoStack().count(), 0);
}

TEST_F(SetupTableDropTest, AnOutputPortDroppedOnARowReplacesOnlyItsPort) {
    SetupTableModel& outputs = document->tableModel(SetupTableKind::Outputs);
    const auto drag = DragData::portDrag(PasteboardTypes::outputPath, "/P/flow");
    DropOperation operation = DropOperation::On;
    EXPECT_EQ(outputs.validateDrop(drag.get(), operation), DragOperation::Copy);
    // validateDrop may rewrite the operation passed to it, as it does for row drags, so the test
    // checks that a port aimed at a row stays aimed at it.
    EXPECT_EQ(operation, DropOperation::On);
    // Qt reports a drop on an item as that item's index with no row.
    ASSERT_TRUE(outputs.dropMimeData(drag.get(), Qt::CopyAction, -1, -1, outputs.index(1, 0)));
    const Row changed = rows(Kind::Outputs)[1].toMap();
    EXPECT_EQ(changed.value("portPath").toString(), "/P/flow");
    EXPECT_EQ(changed.value("outputPath").toString(), "/data/a.txt");
    // Still just the port and the output path: replacing a port does not add the coordinates that
    // a newly inserted row receives.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(rows(Kind::Outputs).size(), 2);
    EXPECT_TRUE(document->isDocumentEdited());

    document->undoStack().undo();
    EXPECT_EQ(rows(Kind::Outputs)[1].toMap().value("portPath").toString(), "/P/b");
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SetupTableDropTest, APortDroppedPastTheEndAppendsInEveryTable) {
    for (Kind kind : {Kind::Outputs, Kind::Initializations, Kind::Steppers}) {
        SetupTableModel& model = document->tableModel(kind);
        const auto drag = DragData::portDrag(model.table().portType, "/P/new");
        // Taken before either drop, and both later checks count from it. For the outputs it is 2:
        // the first drop makes 3 rows, the second makes 4 and selects row 3, which is count + 1.
        const int count = model.rowCount();
        ASSERT_TRUE(model.acceptDrop(drag.get(), count, DropOperation::Above));
        const RowList after = rows(kind);
        ASSERT_EQ(after.size(), count + 1);
        EXPECT_EQ(after.last().toMap(), (Row{{"portPath", "/P/new"}, {"coordinates", "{ 0, 0 }"}}));
        // Below the last row and on the empty space under the rows append as well.
        ASSERT_TRUE(model.dropMimeData(drag.get(), Qt::CopyAction, -1, -1, {}));
        EXPECT_EQ(rows(kind).size(), count + 2);
        EXPECT_EQ(selectedRows(document.shown().tableView(kind)), QList<int>{count + 1});
    }
    EXPECT_TRUE(document->isDocumentEdited());
    // The three tables share one undo stack, so emptying it takes back the drops in all of them,
    // however many steps they took.
    while (document->undoStack().canUndo())
        document->undoStack().undo();
    EXPECT_EQ(rows(Kind::Steppers).size(), 5);
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SetupTableDropTest, APortDroppedAboveARowIsInsertedThere) {
    SetupTableModel& steppers = document->tableModel(SetupTableKind::Steppers);
    const auto drag = DragData::portDrag(PasteboardTypes::inputPath, "/P/rate");
    // A row number with an invalid parent is how Qt reports a drop between rows; row 1 means the
    // gap between A and B.
    ASSERT_TRUE(steppers.dropMimeData(drag.get(), Qt::CopyAction, 1, 0, {}));
    EXPECT_EQ(portsOf(rows(Kind::Steppers)), (QStringList{"A", "/P/rate", "B", "C", "D", "E"}));
}

TEST_F(SetupTableDropTest, ADropCreatesAnAbsentListAndUndoRemovesItAgain) {
    MyDocument fresh;
    fresh.setUpNewDocument();
    // Declared after the document it is built on, so it is destroyed first.
    DocumentWindowController freshWindow(fresh);
    const auto drag = DragData::portDrag(PasteboardTypes::outputPath, "/P/flow");
    ASSERT_TRUE(
        fresh.tableModel(SetupTableKind::Outputs).acceptDrop(drag.get(), 0, DropOperation::Above));
    EXPECT_EQ(portsOf(fresh.theDictionary()->rows("outputs")), QStringList{"/P/flow"});
    fresh.undoStack().undo();
    // Checks for the key itself, because an empty list left behind by undo would still differ from
    // the document before the drop.
    EXPECT_FALSE(fresh.theDictionary()->contains("outputs"));
    EXPECT_FALSE(fresh.isDocumentEdited());
}

TEST_F(SetupTableDropTest, RowMovesReorderAndSelectTheMovedRows) {
    SetupTableModel& steppers = document->tableModel(SetupTableKind::Steppers);
    QTableView* view = windowPart<QTableView>(document.window(), "stepperTable");
    struct Case {
        QList<int> dragged;
        int dropRow;
        QStringList order;
        QList<int> selected;
    };
    const Case cases[] = {
        {{0, 1}, 4, {"C", "D", "A", "B", "E"}, {2, 3}},
        {{3}, 0, {"D", "A", "B", "C", "E"}, {0}},
    };
    for (const Case& c : cases) {
        // The drag records row positions, which the drop then resolves against the table's current
        // rows.
        const auto drag = steppers.writeRowsWithIndexes(c.dragged);
        ASSERT_TRUE(drag);
        EXPECT_TRUE(drag->hasFormat(PasteboardTypes::stepper));
        // A row drag proposed on a row is re-targeted to land above it, as a move.
        DropOperation operation = DropOperation::On;
        EXPECT_EQ(steppers.validateDrop(drag.get(), operation), DragOperation::Move);
        EXPECT_EQ(operation, DropOperation::Above);
        ASSERT_TRUE(steppers.dropMimeData(drag.get(), Qt::MoveAction, c.dropRow, 0, {}));
        EXPECT_EQ(portsOf(rows(Kind::Steppers)), c.order);
        EXPECT_EQ(selectedRows(view), c.selected);
        EXPECT_TRUE(document->isDocumentEdited());
        // Undo puts the rows back and selects them where they were.
        document->undoStack().undo();
        EXPECT_EQ(portsOf(rows(Kind::Steppers)), (QStringList{"A", "B", "C", "D", "E"}));
        EXPECT_EQ(selectedRows(view), c.dragged);
        EXPECT_FALSE(document->isDocumentEdited());
        document->undoStack().redo();
        EXPECT_EQ(portsOf(rows(Kind::Steppers)), c.order);
        // The next case expects A to E in an unedited document, so the redone move is taken back.
        document->undoStack().undo();
    }
}

TEST_F(SetupTableDropTest, ARowDroppedAboveItsOwnPlaceChangesNothing) {
    SetupTableModel& steppers = document->tableModel(SetupTableKind::Steppers);
    // Rows 1 and 2 are the gaps just above and just below B, and dropping B into either one leaves
    // the order as it was.
    for (int dropRow : {1, 2}) {
        const auto drag = steppers.writeRowsWithIndexes({1});
        EXPECT_TRUE(steppers.acceptDrop(drag.get(), dropRow, DropOperation::Above));
        EXPECT_EQ(portsOf(rows(Kind::Steppers)), (QStringList{"A", "B", "C", "D", "E"}));
        EXPECT_EQ(selectedRows(windowPart<QTableView>(document.window(), "stepperTable")),
                  QList<int>{1});
    }
    // The drop is accepted and selects the row, yet nothing is pushed because the order did not
    // change.
    EXPECT_EQ(document->undoStack().count(), 0);
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SetupTableDropTest, RowsFromAnotherTableOrDocumentAreRefused) {
    auto other = savedDocument(folder.path(), QStringLiteral("other.sorvane"), {}, {},
                               rowsWithPorts({"X", "Y"}));
    // Same table kind but another document. Position 0 means X there and A here, so accepting the
    // drag would move the wrong row.
    const auto foreignRows = other->tableModel(SetupTableKind::Steppers).writeRowsWithIndexes({0});
    const auto initializationRows =
        document->tableModel(SetupTableKind::Initializations).writeRowsWithIndexes({0});
    SetupTableModel& steppers = document->tableModel(SetupTableKind::Steppers);
    for (const QMimeData* drag : {foreignRows.get(), initializationRows.get()}) {
        DropOperation operation = DropOperation::Above;
        EXPECT_EQ(steppers.validateDrop(drag, operation), DragOperation::None);
        EXPECT_FALSE(steppers.acceptDrop(drag, 0, DropOperation::Above));
    }
    EXPECT_EQ(portsOf(rows(Kind::Steppers)), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(portsOf(other->tableModel(SetupTableKind::Steppers).arrangedObjects()),
              (QStringList{"X", "Y"}));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SetupTableDropTest, DamagedRowDragsAreRefused) {
    QMimeData truncated;
    // The length is passed explicitly because the data begins with zero bytes, at which QByteArray
    // would otherwise end the text.
    truncated.setData(PasteboardTypes::stepper, QByteArray("\0\0\0\1", 4));
    // Well formed and carrying this document's own id, so only position 7, beyond the last row 4,
    // is left as a reason to refuse it.
    const auto outOfRange =
        DragData::rowDrag(PasteboardTypes::stepper, {document->documentId(), {7}});
    SetupTableModel& steppers = document->tableModel(SetupTableKind::Steppers);
    EXPECT_FALSE(steppers.acceptDrop(&truncated, 0, DropOperation::Above));
    EXPECT_FALSE(steppers.acceptDrop(outOfRange.get(), 0, DropOperation::Above));
    // The same range rule holds when a drag is written: five rows allow positions 0 to 4.
    EXPECT_FALSE(steppers.writeRowsWithIndexes({5}));
    EXPECT_EQ(rows(Kind::Steppers).size(), 5);
}

TEST_F(SetupTableDropTest, AddSegmentsAppendTheirRowsAndRemoveTakesTheSelection) {
    struct Case {
        Kind kind;
        Row added;
    };
    // A new initialization row starts with default coordinates, while rows added to the other two
    // tables start empty.
    for (const Case& c :
         {Case{Kind::Outputs, Row{}}, Case{Kind::Initializations, Row{{"coordinates", "{ 0, 0 }"}}},
          Case{Kind::Steppers, Row{}}}) {
        const RowList before = rows(c.kind);
        switch (c.kind) {
        case Kind::Outputs:
            document.shown().addOrRemoveOutput(TableSegment::Add);
            break;
        case Kind::Initializations:
            document.shown().addOrRemoveInitialization(TableSegment::Add);
            break;
        case Kind::Steppers:
            document.shown().addOrRemoveStepper(TableSegment::Add);
            break;
        }
        const RowList after = rows(c.kind);
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.last().toMap(), c.added);
        EXPECT_EQ(after.mid(0, before.size()), before);
        EXPECT_TRUE(document->isDocumentEdited());
        // Also returns the document to its unedited state, so the edited check for the next table
        // proves something.
        document->undoStack().undo();
        EXPECT_EQ(rows(c.kind), before);
        EXPECT_FALSE(document->isDocumentEdited());
    }

    // Remove takes the selected rows B and D.
    QTableView* view = windowPart<QTableView>(document.window(), "stepperTable");
    // Select adds to the current selection instead of replacing it, and Rows widens it to the
    // whole row, which selectedRows needs in order to report it.
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    document.shown().addOrRemoveStepper(TableSegment::Remove);
    // Both positions refer to the list before removal. If B went first and position 3 were then
    // applied to the shortened list, E would be lost instead of D.
    EXPECT_EQ(portsOf(rows(Kind::Steppers)), (QStringList{"A", "C", "E"}));
    document->undoStack().undo();
    EXPECT_EQ(portsOf(rows(Kind::Steppers)), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(selectedRows(view), (QList<int>{1, 3}));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SetupTableDropTest, RemovingWithNothingSelectedPushesAndMarksNothing) {
    // Makes sure the selection is empty whatever the window started with.
    windowPart<QTableView>(document.window(), "stepperTable")->clearSelection();
    document.shown().addOrRemoveStepper(TableSegment::Remove);
    EXPECT_EQ(rows(Kind::Steppers).size(), 5);
    EXPECT_EQ(document->undoStack().count(), 0);
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(SetupTableDropTest, NumericCellsTakeOnlyNumbersAndUndo) {
    SetupTableModel& steppers = document->tableModel(SetupTableKind::Steppers);
    const QModelIndex start = steppers.index(0, 1);
    // The whole text has to be a number; a valid beginning such as 2.5 is not enough.
    EXPECT_FALSE(steppers.setData(start, QStringLiteral("2.5x")));
    EXPECT_FALSE(document->isDocumentEdited());
    // Surrounding spaces and an exponent are accepted, and the value is stored as the float -1000
    // rather than as the typed text.
    ASSERT_TRUE(steppers.setData(start, QStringLiteral(" -1e3 ")));
    const QVariant stored = rows(Kind::Steppers)[0].toMap().value("start");
    EXPECT_EQ(stored.typeId(), QMetaType::Float);
    EXPECT_EQ(stored.toFloat(), -1000.0f);
    EXPECT_EQ(steppers.data(start).toString(), "-1000");
    EXPECT_TRUE(document->isDocumentEdited());
    // Text cells keep text.
    ASSERT_TRUE(steppers.setData(steppers.index(0, 0), QStringLiteral("/P/rate")));
    EXPECT_EQ(portsOf(rows(Kind::Steppers)).first(), "/P/rate");
    // Two undos match the two accepted edits, since the refused text changed nothing.
    document->undoStack().undo();
    document->undoStack().undo();
    EXPECT_EQ(rows(Kind::Steppers)[0].toMap().value("start"), QVariant(QString()));
    EXPECT_FALSE(document->isDocumentEdited());
}

} // namespace
} // namespace sorvane::test
