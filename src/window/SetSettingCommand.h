#pragma once

#include "window/RecordEditor.h"

#include <QUndoCommand>

#include <functional>

namespace sorvane {

// A change of one setting of the record. Consecutive typing in one field merges into one step.
class SetSettingCommand : public QUndoCommand {
public:
    enum class Merge { Never, WithSameKey };

    SetSettingCommand(RecordEditor& editor, QString key, QVariant before, QVariant after,
                      const QString& text, Merge merge = Merge::Never);

    // Runs after every redo and undo (for example, to rebuild what depends on the setting).
    void setAfterChange(std::function<void()> afterChange) {
        afterChange_ = std::move(afterChange);
    }
    // The record already holds the new value: the push that records the step leaves it alone.
    void setAlreadyApplied() { skipNextRedo_ = true; }

    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    const QString& key() const { return key_; }

private:
    void apply(const QVariant& value);

    RecordEditor& editor_;
    QString key_;
    QVariant before_;
    QVariant after_;
    Merge merge_;
    std::function<void()> afterChange_;
    bool skipNextRedo_ = false;
};

} // namespace sorvane
