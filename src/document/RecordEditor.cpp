/*
 * Reads and writes single keys of the settings' record; without a record, a write does nothing and
 * a read gives an invalid value.
 */
#include "document/RecordEditor.h"

namespace sorvane {

void RecordEditor::write(const QString& key, const QVariant& value) {
    const auto record = settings_.theDictionary();
    if (!record)
        return;
    // Raised before setValue, so code running inside that call sees isWriting() as true; a count
    // also copes with nested writes.
    ++writing_;
    record->setValue(key, value);
    --writing_;
}

QVariant RecordEditor::read(const QString& key) const {
    const auto record = settings_.theDictionary();
    return record ? record->value(key) : QVariant();
}

} // namespace sorvane
