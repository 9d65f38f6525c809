#include "WindowTestSupport.h"

#include "window/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

using namespace sorvane;
using sorvane::test::savedDocument;

namespace {

// What a settings field shows: a line edit's text, a date field's date.
QString shownText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    if (auto* date = qobject_cast<QDateTimeEdit*>(field))
        return date->dateTime().toUTC().toString(Qt::ISODate);
    return {};
}

// One edit of one field as the user makes it.
struct FieldCase {
    const char* field;
    const char* key;
    std::function<void(QWidget*)> edit;
};

void typeOver(QWidget* field, const char* text) {
    auto* line = qobject_cast<QLineEdit*>(field);
    line->selectAll();
    QTest::keyClicks(line, text);
}

const QList<FieldCase>& fieldCases() {
    static const QList<FieldCase> cases = {
        {"stepsPerDayField", "stepsPerDay", [](QWidget* f) { typeOver(f, "24"); }},
        {"runLengthField", "runLength", [](QWidget* f) { typeOver(f, "3000"); }},
        {"reportStepField", "reportStep", [](QWidget* f) { typeOver(f, "5"); }},
        {"dimensionsFirstField", "dimensions", [](QWidget* f) { typeOver(f, "2"); }},
        {"dimensionsSecondField", "dimensions", [](QWidget* f) { typeOver(f, "3"); }},
        // The year, one up.
        {"startDayEdit", "startDay", [](QWidget* f) { QTest::keyClick(f, Qt::Key_Up); }},
    };
    return cases;
}

// A saved document in a shown, active window, with Edit ▸ Undo and Redo and their shortcuts as
// the application gives the window, and one change already on the undo stack: an undo that
// went twice would show.
class FieldUndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        document = savedDocument(folder.path(), "fields.sorvane", {}, {}, {});
        window = document.window();
        QUndoStack& stack = document->undoStack();
        QAction* undo = stack.createUndoAction(window);
        undo->setShortcuts(QKeySequence::Undo);
        QAction* redo = stack.createRedoAction(window);
        redo->setShortcuts(QKeySequence::Redo);
        window->addActions({undo, redo});
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        modelPathBefore = held("modelPath");
        document->theDictionary()->setValue("modelPath", QStringLiteral("other.xml"));
        ASSERT_EQ(stack.index(), 1);
        stack.setClean();
    }

    QWidget* field(const char* name) const {
        return window->findChild<QWidget*>(QString::fromLatin1(name));
    }
    QVariant held(const char* key) const { return document->theDictionary()->value(key); }

    QTemporaryDir folder;
    test::WindowedDocument document;
    DocumentWindow* window = nullptr;
    QVariant modelPathBefore;
};

// Ctrl+Z and Ctrl+Shift+Z (and Ctrl+Y) in a field undo and redo the document's change, once:
// the field shows what the record holds, and the document is edited as its stack says.
TEST_F(FieldUndoTest, TheShortcutsInAFieldActOnTheDocument) {
    QUndoStack& stack = document->undoStack();
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.field);
        QWidget* edited = field(c.field);
        ASSERT_TRUE(edited);
        edited->setFocus();
        const QString shownBefore = shownText(edited);
        const QVariant heldBefore = held(c.key);
        const int start = stack.index();
        c.edit(edited);
        const QString shownAfter = shownText(edited);
        const QVariant heldAfter = held(c.key);
        ASSERT_NE(heldAfter, heldBefore);
        ASSERT_EQ(stack.index(), start + 1);
        EXPECT_TRUE(document->isDocumentEdited());

        QTest::keyClick(edited, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(stack.index(), start);
        EXPECT_EQ(held(c.key), heldBefore);
        EXPECT_EQ(shownText(edited), shownBefore);
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_FALSE(window->isWindowModified());

        for (const QKeySequence& redo :
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
            SCOPED_TRACE(redo.toString().toStdString());
            QTest::keySequence(edited, redo);
            EXPECT_EQ(stack.index(), start + 1);
            EXPECT_EQ(held(c.key), heldAfter);
            EXPECT_EQ(shownText(edited), shownAfter);
            EXPECT_TRUE(document->isDocumentEdited());
            EXPECT_TRUE(window->isWindowModified());
            QTest::keyClick(edited, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(stack.index(), start);
        }
        // The change before the field's own is the document's too.
        QTest::keyClick(edited, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(stack.index(), start - 1);
        EXPECT_EQ(held("modelPath"), modelPathBefore);
        stack.redo();
        EXPECT_EQ(stack.index(), start);
        stack.setClean();
    }
}

// The field's context menu offers Undo and Redo as the document's stack has them, and they act
// on it.
TEST_F(FieldUndoTest, TheContextMenuUndoAndRedoActOnTheDocument) {
    QUndoStack& stack = document->undoStack();
    const auto pressEntry = [](QWidget* edited, const QString& entry, bool* enabled) {
        bool pressed = false;
        const auto press = [&] {
            pressed = true;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->objectName() == entry)
                    chosen = action;
            menu->close();
            ASSERT_TRUE(chosen);
            *enabled = chosen->isEnabled();
            if (chosen->isEnabled())
                chosen->trigger();
        };
        // A spin box's menu runs a loop of its own: the entry is pressed from within it.
        QTimer inLoop;
        inLoop.setSingleShot(true);
        QObject::connect(&inLoop, &QTimer::timeout, press);
        inLoop.start(0);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                edited->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edited, &event);
        // A line edit's menu pops up and returns at once.
        inLoop.stop();
        if (!pressed)
            press();
    };
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.field);
        QWidget* edited = field(c.field);
        edited->setFocus();
        const QString shownBefore = shownText(edited);
        const QVariant heldBefore = held(c.key);
        const int start = stack.index();
        c.edit(edited);
        const QString shownAfter = shownText(edited);

        bool enabled = false;
        pressEntry(edited, QStringLiteral("edit-redo"), &enabled);
        EXPECT_FALSE(enabled);
        pressEntry(edited, QStringLiteral("edit-undo"), &enabled);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(stack.index(), start);
        EXPECT_EQ(held(c.key), heldBefore);
        EXPECT_EQ(shownText(edited), shownBefore);
        EXPECT_FALSE(document->isDocumentEdited());
        pressEntry(edited, QStringLiteral("edit-redo"), &enabled);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(stack.index(), start + 1);
        EXPECT_EQ(shownText(edited), shownAfter);
        stack.undo();
        stack.setClean();
    }
}

} // namespace
