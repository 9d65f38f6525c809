#pragma once

#include "document/SimulationSettings.h"

#include <QMetaObject>

class QUndoStack;

namespace sorvane {

// The one way the document's undo commands write the record. A change of an observed key that
// other code makes straight on the record becomes an undo step of its own, so that the undo stack
// alone tells whether the document has unsaved changes.
class RecordEditor {
public:
    RecordEditor(SimulationSettings& settings, QUndoStack& undoStack);
    ~RecordEditor();
    RecordEditor(const RecordEditor&) = delete;
    RecordEditor& operator=(const RecordEditor&) = delete;

    // An invalid value removes the key.
    void write(const QString& key, const QVariant& value);
    QVariant read(const QString& key) const;

private:
    void adoptChange(const QString& key, const QVariant& before, const QVariant& after);

    SimulationSettings& settings_;
    QUndoStack& undoStack_;
    // Set while an undo step writes, whose change the stack already holds.
    bool writingUndoStep_ = false;
    QMetaObject::Connection observed_;
};

} // namespace sorvane
