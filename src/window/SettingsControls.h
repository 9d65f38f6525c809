#pragma once

#include "document/RecordObservers.h"
#include "document/SettingsRecord.h"

#include <QObject>

#include <functional>
#include <memory>

class QLineEdit;
class QUndoStack;

namespace Ui {
class MyDocument;
}

namespace sorvane {

class RecordEditor;
class SimulationSettings;

// The settings tab: shows "startDay", "stepsPerDay", "runLength", "reportStep", "dimensions" and
// "modelPath", follows every change of them (undo, revert, other code), and turns each edit into
// an undoable change of the record.
class SettingsControls : public QObject {
    Q_OBJECT
public:
    SettingsControls(Ui::MyDocument& ui, SimulationSettings& settings, RecordEditor& editor,
                     QUndoStack& undoStack, QObject* parent = nullptr);
    ~SettingsControls() override;

    // Shows every key as the record holds it now.
    void refresh();
    // Why the model path gives no model (shown under the path, marked); empty when it gives one.
    void setModelProblem(const QString& problem);
    // What a number field says when it refuses a key: "Run length takes a number, such as …".
    static QString rejectedKeyText(const QString& name);

private:
    void bindField(QLineEdit* field, const QString& key, const QString& undoText);
    void bindDate();
    void bindDimensions();
    void push(const QString& key, const QVariant& value, const QString& undoText);
    void observeRecord();
    void show(const QString& key);
    // Marks each field whose value the run would refuse, with the reason as its tooltip.
    void showMarks();

    Ui::MyDocument& ui_;
    SimulationSettings& settings_;
    RecordEditor& editor_;
    QUndoStack& undoStack_;
    QString modelProblem_;
    RecordObservers observers_;
};

} // namespace sorvane
