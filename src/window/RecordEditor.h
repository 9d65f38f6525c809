#pragma once

#include "document/SimulationSettings.h"

#include <QMetaObject>
#include <QVariantMap>

class QUndoStack;

namespace sorvane {

// The one way the document's undo commands write the record. It remembers the value each
// command wrote last, so that a change of an observed key that other code makes straight on the
// record is told apart from the commands' own writes and becomes an undo step of its own: the
// undo stack alone tells whether the document has unsaved changes.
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
    void recordChanged(const QString& key, const QVariant& before, const QVariant& after);

    SimulationSettings& settings_;
    QUndoStack& undoStack_;
    // What the undo steps last wrote, by key: a change to anything else came from elsewhere.
    QVariantMap written_;
    QMetaObject::Connection observed_;
    QMetaObject::Connection replaced_;
};

} // namespace sorvane
