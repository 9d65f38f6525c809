#pragma once

#include "window/RecordEditor.h"

#include <QUndoCommand>

#include <functional>

namespace sorvane {

// A change of one setting of the record. Each field has a merge id of its own, so that
// consecutive typing in one field merges into one step while a change of another field starts a
// new one.
class SetSettingCommand : public QUndoCommand {
public:
    enum class Merge { Never, WithSameKey };

    SetSettingCommand(RecordEditor& editor, QString key, QVariant before, QVariant after,
                      const QString& text, Merge merge = Merge::Never);

    // Runs after every redo and undo (for example, to rebuild what depends on the setting).
    void setAfterChange(std::function<void()> afterChange) {
        afterChange_ = std::move(afterChange);
    }

    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    const QString& key() const { return key_; }
    // The merge id of a field's typing; -1 for a key without one.
    static int mergeIdOf(const QString& key);

private:
    void apply(const QVariant& value);

    RecordEditor& editor_;
    QString key_;
    QVariant before_;
    QVariant after_;
    Merge merge_;
    std::function<void()> afterChange_;
};

} // namespace sorvane
