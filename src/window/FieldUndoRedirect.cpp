#include "window/FieldUndoRedirect.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>

namespace sorvane {
namespace {

// The names of the context menu's Undo and Redo entries once they act on the stack.
const QLatin1String undoEntry("edit-undo");
const QLatin1String redoEntry("edit-redo");

enum class StackKey { None, Undo, Redo };

StackKey stackKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo))
        return StackKey::Undo;
    if (key->matches(QKeySequence::Redo))
        return StackKey::Redo;
    return StackKey::None;
}

// Whether `entry` was connected to `field`'s `slot`; the connection is taken away. The line edit
// makes it one way or the other, depending on the toolkit's version.
bool takeTrigger(QAction* entry, QLineEdit* field, void (QLineEdit::*slot)(), const char* named) {
    if (QObject::disconnect(entry, &QAction::triggered, field, slot))
        return true;
    return QObject::disconnect(entry, SIGNAL(triggered()), field, named) ||
           QObject::disconnect(entry, SIGNAL(triggered(bool)), field, named);
}

} // namespace

FieldUndoRedirect::FieldUndoRedirect(QUndoStack& undoStack, QObject* parent)
    : QObject(parent), undoStack_(undoStack) {}

void FieldUndoRedirect::watch(QWidget* field) {
    field->installEventFilter(this);
    // A spin box's menu is its inner line edit's standard menu, made as a child of that edit.
    if (qobject_cast<QAbstractSpinBox*>(field)) {
        if (auto* edit = field->findChild<QLineEdit*>())
            edit->installEventFilter(this);
    }
}

bool FieldUndoRedirect::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The field takes the keys, so that they are not also Edit ▸ Undo's shortcut; the key
        // press that follows undoes once, on the stack.
        if (stackKey(event) != StackKey::None) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        switch (stackKey(event)) {
        case StackKey::Undo:
            undoStack_.undo();
            return true;
        case StackKey::Redo:
            undoStack_.redo();
            return true;
        case StackKey::None:
            break;
        }
        break;
    case QEvent::ChildPolished:
        // The context menu is a child of the field, polished as it opens with its entries in
        // place (a child just added is no menu yet).
        if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child()))
            takeOver(menu);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FieldUndoRedirect::takeOver(QMenu* menu) {
    auto* field = qobject_cast<QLineEdit*>(menu->parent());
    if (!field)
        return;
    // The entries are known by what they are connected to: their names and texts vary with the
    // toolkit's version and language.
    for (QAction* entry : menu->actions()) {
        const bool undo = takeTrigger(entry, field, &QLineEdit::undo, SLOT(undo()));
        if (!undo && !takeTrigger(entry, field, &QLineEdit::redo, SLOT(redo())))
            continue;
        entry->setObjectName(undo ? undoEntry : redoEntry);
        entry->setEnabled(undo ? undoStack_.canUndo() : undoStack_.canRedo());
        connect(entry, &QAction::triggered, &undoStack_,
                undo ? &QUndoStack::undo : &QUndoStack::redo);
    }
}

} // namespace sorvane
