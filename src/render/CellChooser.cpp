/*
 * Lets the user plot either the sum of a grid's cells or one cell. The mode box decides whether
 * the two coordinate fields count: choice reads them only at index 1, and updateEnabled greys them
 * out otherwise. Changes by the user come out as choiceChanged, while setCells fills the same
 * controls silently.
 */
#include "render/CellChooser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace sorvane {

CellChooser::CellChooser(QWidget* parent)
    : QWidget(parent), mode_(new QComboBox(this)), first_(new QSpinBox(this)),
      second_(new QSpinBox(this)), cellLabel_(new QLabel(tr("Cell"), this)) {
    mode_->addItem(tr("Sum of cells"));
    mode_->addItem(tr("One cell"));
    mode_->setToolTip(tr("A model on a grid is plotted as the sum of its cells, or as one cell"));
    first_->setToolTip(tr("The cell's first coordinate, as the initialisation rows give it"));
    second_->setToolTip(tr("The cell's second coordinate"));
    // Typing 12 then reports one change when the entry is finished, not one for 1 and another for
    // 12.
    for (QSpinBox* field : {first_, second_})
        field->setKeyboardTracking(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mode_, 1);
    layout->addWidget(cellLabel_);
    layout->addWidget(first_);
    layout->addWidget(second_);
    // activated follows user action only, whereas the fields' valueChanged also fires when the
    // program sets a value, which is why setCells needs its blockers.
    connect(mode_, &QComboBox::activated, this, [this] {
        updateEnabled();
        emit choiceChanged();
    });
    for (QSpinBox* field : {first_, second_})
        connect(field, &QSpinBox::valueChanged, this, [this] { emit choiceChanged(); });
    hide();
    updateEnabled();
}

void CellChooser::setCells(const GridCells& cells) {
    const QSignalBlocker modeBlocker(mode_);
    const QSignalBlocker firstBlocker(first_);
    const QSignalBlocker secondBlocker(second_);
    mode_->setItemText(0, tr("Sum of %1 cells").arg(cells.count()));
    // Coordinates count from 0, so 4 cells give 0 to 3. A value left over from a larger grid is
    // pulled into the new range.
    first_->setRange(0, static_cast<int>(cells.firstCount) - 1);
    second_->setRange(0, static_cast<int>(cells.secondCount) - 1);
    mode_->setCurrentIndex(cells.chosen ? 1 : 0);
    // With the sum chosen, the fields keep their last coordinates, ready for a switch to one cell.
    if (cells.chosen) {
        first_->setValue(static_cast<int>(cells.chosen->first));
        second_->setValue(static_cast<int>(cells.chosen->second));
    }
    setVisible(cells.isGrid());
    updateEnabled();
}

std::optional<GridCell> CellChooser::choice() const {
    if (mode_->currentIndex() != 1)
        return std::nullopt;
    return GridCell{static_cast<uint32_t>(first_->value()),
                    static_cast<uint32_t>(second_->value())};
}

void CellChooser::updateEnabled() {
    const bool one = mode_->currentIndex() == 1;
    first_->setEnabled(one);
    second_->setEnabled(one);
    cellLabel_->setEnabled(one);
}

} // namespace sorvane
