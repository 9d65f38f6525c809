/*
 * Carries the undo steps' writes to the record and turns other changes of observed keys into undo
 * steps. The two meet in written_: write notes a value there, and recordChanged compares each
 * reported change with it.
 */
#include "window/RecordEditor.h"

#include "window/SetSettingCommand.h"

#include <QUndoStack>

namespace sorvane {
namespace {

// QVariant finds an int 2 and a double 2.0 equal, so the type is compared too.
bool sameValue(const QVariant& a, const QVariant& b) {
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

RecordEditor::RecordEditor(SimulationSettings& settings, QUndoStack& undoStack)
    : settings_(settings), undoStack_(undoStack) {
    observed_ =
        QObject::connect(&settings_, &SimulationSettings::observedValueChanged,
                         [this](const QString& key, const QVariant& before, const QVariant& after) {
                             recordChanged(key, before, after);
                         });
    // Values noted for the old dictionary say nothing about the new one.
    replaced_ = QObject::connect(&settings_, &SimulationSettings::dictionaryReplaced,
                                 [this] { written_.clear(); });
}

// The lambdas capture this and were connected without a context object, so Qt would not drop them
// when the editor goes.
RecordEditor::~RecordEditor() {
    QObject::disconnect(observed_);
    QObject::disconnect(replaced_);
}

void RecordEditor::write(const QString& key, const QVariant& value) {
    const auto record = settings_.theDictionary();
    if (!record)
        return;
    // Noted before the record is set, so that a change reported during setValue is already known
    // as a step's own.
    written_.insert(key, value);
    record->setValue(key, value);
}

QVariant RecordEditor::read(const QString& key) const {
    const auto record = settings_.theDictionary();
    return record ? record->value(key) : QVariant();
}

void RecordEditor::recordChanged(const QString& key, const QVariant& before,
                                 const QVariant& after) {
    // An undo step's own write, or a write that changes nothing.
    const auto written = written_.constFind(key);
    if ((written != written_.cend() && sameValue(*written, after)) || sameValue(before, after))
        return;
    // Pushing applies the step, which writes the value the record holds already.
    undoStack_.push(
        new SetSettingCommand(*this, key, before, after, QObject::tr("Change Setting")));
}

} // namespace sorvane
