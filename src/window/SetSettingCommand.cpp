#include "window/SetSettingCommand.h"

#include <utility>

namespace sorvane {
namespace {
constexpr int mergeableSettingId = 0x5e77;
}

SetSettingCommand::SetSettingCommand(RecordEditor& editor, QString key, QVariant before,
                                     QVariant after, const QString& text, Merge merge)
    : QUndoCommand(text), editor_(editor), key_(std::move(key)), before_(std::move(before)),
      after_(std::move(after)), merge_(merge) {}

void SetSettingCommand::redo() {
    if (std::exchange(skipNextRedo_, false))
        return;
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

int SetSettingCommand::id() const {
    return merge_ == Merge::WithSameKey ? mergeableSettingId : -1;
}

bool SetSettingCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const SetSettingCommand*>(other);
    if (!next || next->key_ != key_ || next->merge_ != Merge::WithSameKey)
        return false;
    after_ = next->after_;
    return true;
}

} // namespace sorvane
