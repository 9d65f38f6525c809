#pragma once

#include <QStyledItemDelegate>

namespace sorvane {

// The cells of a set-up table. Numeric cells show their values unchanged and are edited
// without surrounding braces; every cell takes an edit only when its model can hold it (one
// finite number; a text without control characters). Return on a text it cannot hold leaves the
// editor open and says why, in a tooltip on the editor.
class SetupCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SetupCellDelegate(bool numeric, QObject* parent);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool numeric_;
};

} // namespace sorvane
