#pragma once

#include "results/GridCells.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QSpinBox;

namespace sorvane {

// For a model on a grid: whether the plot and its exports show the sum of the cells (the
// default) or one cell, chosen by its two coordinates. Hidden for a model of one cell.
class CellChooser : public QWidget {
    Q_OBJECT
public:
    explicit CellChooser(QWidget* parent = nullptr);

    // Shows the run's grid and its current choice, without reporting a change.
    void setCells(const GridCells& cells);
    // The cell chosen; none for the sum.
    std::optional<GridCell> choice() const;

    QComboBox* modeBox() const { return mode_; }
    QSpinBox* firstField() const { return first_; }
    QSpinBox* secondField() const { return second_; }

signals:
    // The user changed the choice.
    void choiceChanged();

private:
    void updateEnabled();

    QComboBox* mode_;
    QSpinBox* first_;
    QSpinBox* second_;
    QLabel* cellLabel_;
};

} // namespace sorvane
