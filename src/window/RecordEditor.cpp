#include "window/RecordEditor.h"

#include "window/SetSettingCommand.h"

#include <QScopedValueRollback>
#include <QUndoStack>

namespace sorvane {

RecordEditor::RecordEditor(SimulationSettings& settings, QUndoStack& undoStack)
    : settings_(settings), undoStack_(undoStack) {
    observed_ =
        QObject::connect(&settings_, &SimulationSettings::observedValueChanged,
                         [this](const QString& key, const QVariant& before, const QVariant& after) {
                             adoptChange(key, before, after);
                         });
}

RecordEditor::~RecordEditor() {
    QObject::disconnect(observed_);
}

void RecordEditor::write(const QString& key, const QVariant& value) {
    const auto record = settings_.theDictionary();
    if (!record)
        return;
    const QScopedValueRollback writing(writingUndoStep_, true);
    record->setValue(key, value);
}

QVariant RecordEditor::read(const QString& key) const {
    const auto record = settings_.theDictionary();
    return record ? record->value(key) : QVariant();
}

void RecordEditor::adoptChange(const QString& key, const QVariant& before, const QVariant& after) {
    if (writingUndoStep_)
        return;
    auto* step = new SetSettingCommand(*this, key, before, after, QObject::tr("Change Setting"));
    step->setAlreadyApplied();
    undoStack_.push(step);
}

} // namespace sorvane
