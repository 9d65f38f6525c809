#pragma once

#include "render/PlotChoices.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace sorvane {

// One dependent variable in the plot tab: include check box with its name, scale field and
// colour swatch.
class DependentVariableItem : public QWidget {
    Q_OBJECT
public:
    explicit DependentVariableItem(const DependentVariableChoice& choice,
                                   QWidget* parent = nullptr);

    bool included() const;
    float scale() const { return scale_; }
    QCheckBox* includeBox() const { return include_; }
    QLineEdit* scaleField() const { return scaleField_; }

signals:
    void includeChanged(bool include);
    void scaleChanged(float scale);

private:
    void takeScale();

    QCheckBox* include_;
    QLineEdit* scaleField_;
    float scale_;
};

} // namespace sorvane
