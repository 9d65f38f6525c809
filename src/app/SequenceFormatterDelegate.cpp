#include "app/SequenceFormatterDelegate.h"

#include "app/SequenceFormatter.h"
#include "document/SettingsRecord.h"

#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace sorvane {
namespace {

// Lets the editor hold any text while typing but reports a finished text that is not one number
// as not acceptable, so Return does not commit it.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        return SequenceFormatter::getObjectValue(nullptr, text, nullptr) ? Acceptable
                                                                         : Intermediate;
    }
};

} // namespace

QString SequenceFormatterDelegate::displayText(const QVariant& value, const QLocale&) const {
    return SequenceFormatter::stringForObjectValue(value);
}

QWidget* SequenceFormatterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                 const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setValidator(new NumberValidator(editor));
    return editor;
}

void SequenceFormatterDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    line->setText(
        SequenceFormatter::editingStringForObjectValue(recordText(index.data(Qt::EditRole))));
}

void SequenceFormatterDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                             const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    float number = 0.0f;
    QString error;
    if (!SequenceFormatter::getObjectValue(&number, line->text(), &error)) {
        // The cell keeps its value; say why the text was not taken.
        QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), error, line);
        return;
    }
    model->setData(index, QVariant::fromValue(number), Qt::EditRole);
}

} // namespace sorvane
