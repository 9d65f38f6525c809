#pragma once

#include <QObject>

class QMenu;
class QUndoStack;
class QWidget;

namespace sorvane {

// Undo and Redo pressed in a field that edits the document (the shortcuts, and the Undo and Redo
// entries of the field's context menu) act on the document's undo stack, as Edit ▸ Undo does.
// The field's own undo would only put back its text while the document keeps the value, so
// what the field shows and what a run uses would disagree.
class FieldUndoRedirect : public QObject {
    Q_OBJECT
public:
    explicit FieldUndoRedirect(QUndoStack& undoStack, QObject* parent = nullptr);

    // A line edit, or a spin box (a date field): its inner line edit is watched too.
    void watch(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu's Undo and Redo entries act on the stack instead of on the field's text.
    void takeOver(QMenu* menu);

    QUndoStack& undoStack_;
};

} // namespace sorvane
