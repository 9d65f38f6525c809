/*
 * Ties the settings fields to the record in both directions. An edit goes through push as an undo
 * step, whose redo writes the record; the observers then call show and showMarks to bring the
 * field and its marking up to date. The loop ends there because show either sets text in a way
 * that does not count as a user's edit or blocks the date field's signal. When the dictionary is
 * replaced, the observers are attached again before the fields are refreshed.
 */
#include "window/SettingsControls.h"

#include "common/NumberText.h"
#include "document/SettingKeys.h"
#include "document/SettingsCheck.h"
#include "document/SimulationSettings.h"
#include "ui_MyDocument.h"
#include "window/RecordEditor.h"
#include "window/RefusedMark.h"
#include "window/SetSettingCommand.h"

#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolTip>
#include <QUndoStack>

#include <cmath>

namespace sorvane {
namespace {

// Every key the tab shows.
const QStringList& shownKeys() {
    static const QStringList keys{SettingKeys::startDay,   SettingKeys::stepsPerDay,
                                  SettingKeys::runLength,  SettingKeys::reportStep,
                                  SettingKeys::dimensions, SettingKeys::modelPath};
    return keys;
}

// Setting even the same text would move the cursor to the end, which would disturb someone typing
// in the middle.
void setTextIfDifferent(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}

// Compares numbers, not text, so "2.0" stays when the record holds 2. Zero and minus zero compare
// equal, so the sign bit is checked too and "0" is rewritten for a held minus zero. A NaN equals
// nothing and so is always written.
void setNumberIfDifferent(QLineEdit* field, float number) {
    const float shown = floatValue(field->text());
    if (!(shown == number && std::signbit(shown) == std::signbit(number)))
        field->setText(floatText(number));
}

// A red frame and tint and the reason as the tooltip for a value the run refuses, an amber one
// for a hint, or neither; the edit is never blocked.
void mark(QWidget* widget, const QString& problem, const QString& hint = {}) {
    // A refusal wins over a hint: with both, the tooltip and colours are those of the problem.
    // With neither, the empty style sheet takes an earlier mark away.
    const bool refused = !problem.isEmpty();
    widget->setToolTip(refused ? problem : hint);
    widget->setStyleSheet(
        !refused && hint.isEmpty()
            ? QString()
            : QStringLiteral("%1 { background-color: %2; border: 1px solid %3; }")
                  .arg(QString::fromLatin1(widget->metaObject()->className()),
                       (refused ? refusedCellTint() : hintCellTint()).name(),
                       refused ? QStringLiteral("#c00000") : QStringLiteral("#c08000")));
}

// Every message at the setting `key`, one a line.
QString messagesFor(const std::vector<SettingProblem>& problems, const QString& key) {
    // No match gives an empty string, which mark reads as nothing to show.
    QStringList messages;
    for (const SettingProblem& problem : problems) {
        if (problem.isAt(key))
            messages << problem.message;
    }
    return messages.join(QLatin1Char('\n'));
}

} // namespace

QString SettingsControls::rejectedKeyText(const QString& name) {
    return tr("%1 takes a number, such as 10, 2.5 or 1e3.").arg(name);
}

SettingsControls::SettingsControls(Ui::MyDocument& ui, SimulationSettings& settings,
                                   RecordEditor& editor, QUndoStack& undoStack, QObject* parent)
    : QObject(parent), ui_(ui), settings_(settings), editor_(editor), undoStack_(undoStack) {
    // Numbers the record keeps as text, always with a full stop whatever the locale.
    static const QRegularExpression number(
        QStringLiteral(R"(\s*[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?\s*)"));
    const std::pair<QLineEdit*, QString> fields[] = {
        {ui_.stepsPerDayField, tr("Steps per day")},
        {ui_.runLengthField, tr("Run length")},
        {ui_.reportStepField, tr("Report step")},
        {ui_.dimensionsFirstField, tr("The grid's width")},
        {ui_.dimensionsSecondField, tr("The grid's height")},
    };
    for (const auto& entry : fields) {
        // Plain names rather than structured bindings: clang before 16 cannot capture a binding.
        QLineEdit* const field = entry.first;
        const QString name = entry.second;
        // The validator stops keys that cannot lead to a number but lets an unfinished one
        // through: "1e" may still become "1e3", so such text does reach the record and is judged
        // by showMarks.
        field->setValidator(new QRegularExpressionValidator(number, field));
        // A key the field does not take is not dropped in silence: the field says what it takes.
        connect(field, &QLineEdit::inputRejected, field, [field, name] {
            QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())),
                               rejectedKeyText(name), field);
        });
    }
    // The date is edited in UTC, matching the toUTC calls on the way in and out, so the local time
    // zone does not shift the day shown.
    ui_.startDayEdit->setTimeSpec(Qt::UTC);

    bindField(ui_.stepsPerDayField, SettingKeys::stepsPerDay, tr("Change Steps Per Day"));
    bindField(ui_.runLengthField, SettingKeys::runLength, tr("Change Run Length"));
    bindField(ui_.reportStepField, SettingKeys::reportStep, tr("Change Report Step"));
    bindDate();
    bindDimensions();

    connect(&settings_, &SimulationSettings::dictionaryReplaced, this, [this] {
        observeRecord();
        refresh();
    });
    observeRecord();
    refresh();
}

SettingsControls::~SettingsControls() = default;

// textEdited fires for a user's edits and not for setText, so filling the field from the record
// pushes no undo step.
void SettingsControls::bindField(QLineEdit* field, const QString& key, const QString& undoText) {
    connect(field, &QLineEdit::textEdited, this,
            [this, key, undoText](const QString& text) { push(key, text, undoText); });
}

// Unlike textEdited, dateTimeChanged also fires when code sets the date, which is why show blocks
// the signal.
void SettingsControls::bindDate() {
    connect(ui_.startDayEdit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& date) {
        push(SettingKeys::startDay, date.toUTC(), tr("Change Start Day"));
    });
}

void SettingsControls::bindDimensions() {
    // Both fields share one key, so an edit of either reads both and writes the pair as a whole.
    auto edited = [this] {
        const QString pair = pairText(floatValue(ui_.dimensionsFirstField->text()),
                                      floatValue(ui_.dimensionsSecondField->text()));
        push(SettingKeys::dimensions, pair, tr("Change Dimensions"));
    };
    connect(ui_.dimensionsFirstField, &QLineEdit::textEdited, this, edited);
    connect(ui_.dimensionsSecondField, &QLineEdit::textEdited, this, edited);
}

// Typing "1", "10", "100" in one field pushes three commands that can merge into one step: the
// first keeps its "before" and takes each later "after", so a single undo returns to the value
// held before the typing.
void SettingsControls::push(const QString& key, const QVariant& value, const QString& undoText) {
    const QVariant before = editor_.read(key);
    // An equal value of another type still counts as a change, since the record would then hold
    // something different.
    if (before == value && before.typeId() == value.typeId())
        return;
    undoStack_.push(new SetSettingCommand(editor_, key, before, value, undoText,
                                          SetSettingCommand::Merge::WithSameKey));
}

void SettingsControls::observeRecord() {
    // Dropped first, so that a repeated call neither watches a key twice nor keeps watching the
    // old record.
    observers_.clear();
    const auto record = settings_.theDictionary();
    for (const QString& key : shownKeys())
        observers_.observe(record, key,
                           [this](const QString& changed, const QVariant&, const QVariant&) {
                               // What is typed reads back as itself, so the field is not
                               // rewritten under the cursor.
                               show(changed);
                               // What is typed is marked at once, while typing.
                               showMarks();
                           });
}

void SettingsControls::refresh() {
    for (const QString& key : shownKeys())
        show(key);
    showMarks();
}

void SettingsControls::setModelProblem(const QString& problem) {
    if (modelProblem_ == problem)
        return;
    modelProblem_ = problem;
    // Shows the path again with the problem beneath it; that branch of show also renews the marks.
    show(SettingKeys::modelPath);
}

void SettingsControls::showMarks() {
    // With no record there is nothing to check, and the marks stay as they were.
    if (!settings_.theDictionary())
        return;
    const SettingsReading reading = settings_.reading();
    const std::vector<SettingProblem> problems = checkSettings(reading);
    const std::vector<SettingProblem> hints = settingHints(reading);
    const auto markKey = [&](QWidget* widget, const QString& key) {
        mark(widget, messagesFor(problems, key), messagesFor(hints, key));
    };
    markKey(ui_.startDayEdit, SettingKeys::startDay);
    markKey(ui_.stepsPerDayField, SettingKeys::stepsPerDay);
    markKey(ui_.runLengthField, SettingKeys::runLength);
    markKey(ui_.reportStepField, SettingKeys::reportStep);
    // The two fields hold one setting, so a problem with the pair marks both.
    markKey(ui_.dimensionsFirstField, SettingKeys::dimensions);
    markKey(ui_.dimensionsSecondField, SettingKeys::dimensions);
    // The model's own problem (a file that is no model) is shown under its path.
    const QString modelRule = messagesFor(problems, SettingKeys::modelPath);
    // A problem set through setModelProblem takes the place of the rule's message in the tooltip,
    // and either one gives the label the refused colours.
    mark(ui_.modelPathLabel, modelProblem_.isEmpty() ? modelRule : modelProblem_);
}

void SettingsControls::show(const QString& key) {
    const QVariant value = editor_.read(key);
    if (key == SettingKeys::startDay) {
        // Without the blocker, setDateTime would emit dateTimeChanged and push an undo step for a
        // date that came from the record.
        const QSignalBlocker blocker(ui_.startDayEdit);
        const QDateTime date = value.toDateTime();
        // A missing or unreadable date shows the reference date, while the record itself is left
        // untouched.
        ui_.startDayEdit->setDateTime(date.isValid() ? date.toUTC() : referenceDate());
    } else if (key == SettingKeys::dimensions) {
        // A field that reads as the number held keeps its text ("2." while typing "2.5").
        const auto [first, second] = pairFromText(value.toString());
        // Each half is compared on its own, so typing in one field leaves the other's text alone
        // unless its number differs.
        setNumberIfDifferent(ui_.dimensionsFirstField, first);
        setNumberIfDifferent(ui_.dimensionsSecondField, second);
    } else if (key == SettingKeys::modelPath) {
        const QString path = recordText(value);
        const QString shown = path.isEmpty() ? tr("No model chosen") : path;
        ui_.modelPathLabel->setText(
            modelProblem_.isEmpty() ? shown : shown + QLatin1Char('\n') + modelProblem_);
        // The label's mark depends on modelProblem_ too, which can change without any change of
        // the record.
        showMarks();
    } else if (key == SettingKeys::stepsPerDay) {
        // Compared as text, so whatever was typed, even an unfinished number, stays as it is.
        setTextIfDifferent(ui_.stepsPerDayField, recordText(value));
    } else if (key == SettingKeys::runLength) {
        setTextIfDifferent(ui_.runLengthField, recordText(value));
    } else if (key == SettingKeys::reportStep) {
        setTextIfDifferent(ui_.reportStepField, recordText(value));
    }
}

} // namespace sorvane
