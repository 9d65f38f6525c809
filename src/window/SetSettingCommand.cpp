#include "window/SetSettingCommand.h"

#include "document/SettingKeys.h"

#include <QStringList>

#include <utility>

namespace sorvane {

SetSettingCommand::SetSettingCommand(RecordEditor& editor, QString key, QVariant before,
                                     QVariant after, const QString& text, Merge merge)
    : QUndoCommand(text), editor_(editor), key_(std::move(key)), before_(std::move(before)),
      after_(std::move(after)), merge_(merge) {}

void SetSettingCommand::redo() {
    apply(after_);
}

void SetSettingCommand::undo() {
    apply(before_);
}

void SetSettingCommand::apply(const QVariant& value) {
    editor_.write(key_, value);
    if (afterChange_)
        afterChange_();
}

int SetSettingCommand::mergeIdOf(const QString& key) {
    // The fields a user types into; their order gives each its id.
    static const QStringList typed{SettingKeys::startDay,   SettingKeys::stepsPerDay,
                                   SettingKeys::runLength,  SettingKeys::reportStep,
                                   SettingKeys::dimensions, SettingKeys::modelPath};
    const qsizetype index = typed.indexOf(key);
    return index < 0 ? -1 : 0x5e70 + int(index);
}

int SetSettingCommand::id() const {
    return merge_ == Merge::WithSameKey ? mergeIdOf(key_) : -1;
}

bool SetSettingCommand::mergeWith(const QUndoCommand* other) {
    // The stack offers only a command of the same id: the same field's typing.
    const auto* next = static_cast<const SetSettingCommand*>(other);
    after_ = next->after_;
    return true;
}

} // namespace sorvane
