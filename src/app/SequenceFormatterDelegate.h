#pragma once

#include <QStyledItemDelegate>

namespace sorvane {

// The numeric cells of the set-up tables: shown unchanged, edited without surrounding braces,
// and an edit is taken only when the whole text is one number (kept as a float).
class SequenceFormatterDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

} // namespace sorvane
