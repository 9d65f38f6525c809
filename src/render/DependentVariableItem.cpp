/*
 * Builds the row for one dependent variable and turns its edits into signals. The check box passes
 * its toggles straight on, while typed scales go through takeScale, which lets through only finite
 * numbers that differ from the current one. scale_ therefore holds the last accepted scale,
 * whatever the field shows during typing.
 */
#include "render/DependentVariableItem.h"

#include "common/NumberText.h"

#include "render/ElidedLabel.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace sorvane {

DependentVariableItem::DependentVariableItem(const DependentVariableChoice& choice, QWidget* parent)
    : QWidget(parent), include_(new QCheckBox(this)),
      scaleField_(new QLineEdit(floatText(choice.scale), this)), scale_(choice.scale) {
    include_->setChecked(choice.include);
    include_->setToolTip(choice.name);
    auto* name = new ElidedLabel(choice.name, this);
    name->setObjectName(QStringLiteral("nameLabel"));
    // A port path shortened keeps its last names, which tell outputs apart.
    name->setElideMode(Qt::ElideLeft);
    // The check box has no text of its own, so a click on the name works it instead.
    connect(name, &ElidedLabel::clicked, include_, &QCheckBox::toggle);
    scaleField_->setMaximumWidth(70);
    scaleField_->setToolTip(tr("Scale"));
    auto* swatch = new QLabel(this);
    swatch->setFixedSize(16, 16);
    const QColor color = QColor::fromRgbF(choice.color.red, choice.color.green, choice.color.blue);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                              .arg(color.name(QColor::HexRgb)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(swatch);
    layout->addWidget(include_);
    layout->addWidget(name, 1);
    layout->addWidget(scaleField_);

    // Connected after the initial state is set, so building the item reports no change.
    connect(include_, &QCheckBox::toggled, this, &DependentVariableItem::includeChanged);
    connect(scaleField_, &QLineEdit::editingFinished, this, &DependentVariableItem::takeScale);
}

bool DependentVariableItem::included() const {
    return include_->isChecked();
}

void DependentVariableItem::takeScale() {
    const std::optional<float> parsed = parseWholeFloat(scaleField_->text().trimmed());
    // Text that is not a finite number puts the last good scale back.
    if (!parsed || !std::isfinite(*parsed)) {
        scaleField_->setText(floatText(scale_));
        return;
    }
    // editingFinished can come without a new number, for example when focus leaves an untouched
    // field. Typing 2.0 over a scale of 2 also ends here, with no signal.
    if (*parsed == scale_)
        return;
    scale_ = *parsed;
    emit scaleChanged(scale_);
}

} // namespace sorvane
