/*
 * Edits the cells of a set-up table in a line edit and leaves it to the table's model to say which
 * texts a cell takes. Each editor carries its cell's index from createEditor on, so the key filter
 * can ask the model about the text as it stands, and the validator holds the same index. A refused
 * text is stopped at Return in eventFilter and again in setModelData, and both show the model's
 * reason.
 */
#include "window/SetupCellDelegate.h"

#include "document/SequenceFormatter.h"
#include "window/SetupTableModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QToolTip>
#include <QValidator>

namespace sorvane {
namespace {

const char* const kIndexProperty = "sorvaneCellIndex";

// An empty result means no objection. That is also the answer when the index is invalid or belongs
// to another kind of model.
QString problemFor(const QModelIndex& index, const QString& text) {
    const auto* model = qobject_cast<const SetupTableModel*>(index.model());
    return model ? model->editProblem(index, text) : QString();
}

QModelIndex editedIndex(const QObject* editor) {
    return editor->property(kIndexProperty).value<QPersistentModelIndex>();
}

// Lets the editor hold any text while typing but reports a text the cell cannot take as not
// acceptable, so Return does not commit it.
class CellValidator : public QValidator {
public:
    CellValidator(QPersistentModelIndex index, QObject* parent)
        : QValidator(parent), index_(std::move(index)) {}
    State validate(QString& text, int&) const override {
        // Invalid would make the line edit drop the keystroke, so a text that is only acceptable
        // when complete could never be typed.
        return problemFor(index_, text).isEmpty() ? Acceptable : Intermediate;
    }

private:
    QPersistentModelIndex index_;
};

void sayWhy(QLineEdit* line, const QString& problem) {
    line->setToolTip(problem);
    QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), problem, line);
}

} // namespace

SetupCellDelegate::SetupCellDelegate(bool numeric, QObject* parent)
    : QStyledItemDelegate(parent), numeric_(numeric) {}

QString SetupCellDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    // The base class would format a number by the locale; a numeric cell bypasses that.
    return numeric_ ? SequenceFormatter::stringForObjectValue(value)
                    : QStyledItemDelegate::displayText(value, locale);
}

QWidget* SetupCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A persistent index follows its cell when rows shift, which a plain QModelIndex kept across
    // events would not.
    editor->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    editor->setValidator(new CellValidator(index, editor));
    return editor;
}

void SetupCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString text = recordText(index.data(Qt::EditRole));
    line->setText(numeric_ ? SequenceFormatter::editingStringForObjectValue(text) : text);
}

void SetupCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // A commit need not come from Return, so the text is checked here too before anything reaches
    // the model.
    const QString problem = problemFor(index, line->text());
    if (!problem.isEmpty()) {
        // The cell keeps its value; say why the text was not taken.
        sayWhy(line, problem);
        return;
    }
    if (!numeric_) {
        model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    float number = 0.0f;
    // In a numeric column of a SetupTableModel, editProblem has already accepted this text with
    // the same function, so the result is not tested again.
    SequenceFormatter::getObjectValue(&number, line->text(), nullptr);
    model->setData(index, QVariant::fromValue(number), Qt::EditRole);
}

bool SetupCellDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* line = qobject_cast<QLineEdit*>(object);
        if (line && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            const QString problem = problemFor(editedIndex(line), line->text());
            if (!problem.isEmpty()) {
                sayWhy(line, problem);
                // Consuming the key keeps it from the base class, which would otherwise handle
                // Return as the end of the edit.
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace sorvane
