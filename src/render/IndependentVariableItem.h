#pragma once

#include "render/PlotChoices.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QSlider;

namespace sorvane {

// One independent variable in the plot tab: its name, the function chooser and the held value's
// slider (over exactly the variable's values; arrow keys step one value, Page Up and Down a
// twentieth of them) and a field in which a value can be typed (the nearest of the variable's
// values is held). The value controls are enabled exactly while the variable is held.
class IndependentVariableItem : public QWidget {
    Q_OBJECT
public:
    explicit IndependentVariableItem(const IndependentVariableChoice& choice,
                                     QWidget* parent = nullptr);

    int function() const;
    // Shows a code chosen elsewhere (no signal).
    void setFunction(int code);
    float heldValue() const;
    uint32_t heldIndex() const;
    QComboBox* functionChooser() const { return chooser_; }
    QSlider* valueSlider() const { return slider_; }
    QLineEdit* valueField() const { return field_; }

signals:
    void functionChosen(int code);
    void heldValueChanged(float value);

private:
    float valueAt(int index) const;
    void valueTyped();
    void showValue();
    void enableValueControls();

    IndependentVariableChoice choice_;
    QComboBox* chooser_;
    QSlider* slider_;
    QLineEdit* field_;
};

} // namespace sorvane
