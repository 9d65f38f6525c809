/*
 * Lets the user make an independent variable an axis or hold it at one of its values. The slider's
 * index is the master: the value is start + index * step, and the field only displays it. Typed
 * text is turned into the nearest index and sent through the slider, so both ways of editing meet
 * in one valueChanged handler, which stores the value, shows it and emits heldValueChanged.
 */
#include "render/IndependentVariableItem.h"

#include "common/NumberText.h"

#include "render/ElidedLabel.h"
#include <QComboBox>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace sorvane {

IndependentVariableItem::IndependentVariableItem(const IndependentVariableChoice& choice,
                                                 QWidget* parent)
    : QWidget(parent), choice_(choice), chooser_(new QComboBox(this)),
      slider_(new QSlider(Qt::Horizontal, this)), field_(new QLineEdit(this)) {
    auto* name = new ElidedLabel(choice.name, this);
    name->setObjectName(QStringLiteral("nameLabel"));
    // A port path shortened keeps its last names, which tell outputs apart.
    name->setElideMode(Qt::ElideLeft);
    chooser_->addItems({tr("Held"), tr("Axis 1"), tr("Axis 2")});
    chooser_->setToolTip(tr("With two axis variables, the one higher in this list runs across "
                            "and the other in depth, unless Swap axes is on."));
    chooser_->setCurrentIndex(std::clamp(choice.function, 0, 2));
    // One slider step per value of the variable.
    const int last =
        choice.count > 0 ? static_cast<int>(std::min<uint32_t>(choice.count, 1u << 30)) - 1 : 0;
    // A count of 5 gives positions 0 to 4; a count of 0 or 1 leaves only position 0. The cap of
    // 2^30 keeps the count within int.
    slider_->setRange(0, last);
    // The arrow keys step one value; Page Up and Page Down about a twentieth of the range, so a
    // variable of ten thousand values is crossed in twenty presses.
    slider_->setSingleStep(1);
    // Short ranges would divide down to 0, so a page is at least one step: 10 values give 10 / 20
    // = 0, raised to 1.
    slider_->setPageStep(std::max(1, (last + 1) / 20));
    slider_->setFocusPolicy(Qt::StrongFocus);
    int initial = 0;
    // A zero step or a constant that is not finite has no position, so the slider starts at 0.
    if (choice.step != 0.0f && std::isfinite(choice.constant)) {
        // Start 0, step 0.5 and constant 1.3 give round(2.6) = 3, so the value held becomes 1.5.
        const double position = std::round((choice.constant - choice.start) / choice.step);
        initial = static_cast<int>(std::clamp(position, 0.0, static_cast<double>(last)));
    }
    slider_->setValue(initial);
    field_->setMaximumWidth(90);
    field_->setToolTip(tr("Type a value; the nearest of the variable's values is held."));
    // The constant is replaced by the exact value at the index, so field, slider and heldValue
    // agree from the start.
    choice_.constant = valueAt(initial);
    showValue();
    enableValueControls();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(name, 0, 0, 1, 3);
    layout->addWidget(chooser_, 1, 0);
    layout->addWidget(slider_, 1, 1);
    layout->addWidget(field_, 1, 2);

    connect(chooser_, &QComboBox::activated, this, [this](int code) {
        enableValueControls();
        emit functionChosen(code);
    });
    connect(field_, &QLineEdit::editingFinished, this, &IndependentVariableItem::valueTyped);
    // Connected after the initial setValue, so construction emits no heldValueChanged.
    connect(slider_, &QSlider::valueChanged, this, [this](int index) {
        choice_.constant = valueAt(index);
        showValue();
        emit heldValueChanged(choice_.constant);
    });
}

float IndependentVariableItem::valueAt(int index) const {
    // Computed from the index each time, so rounding errors do not add up over many steps.
    return choice_.start + static_cast<float>(index) * choice_.step;
}

void IndependentVariableItem::valueTyped() {
    const auto typed = parseWholeFloat(field_->text().trimmed());
    if (!typed || !std::isfinite(*typed) || choice_.step == 0.0f || !std::isfinite(choice_.step)) {
        showValue(); // not a value: the held one stays
        return;
    }
    const double position = std::round((double{*typed} - choice_.start) / choice_.step);
    // Clamped while still a double, because converting a number beyond int's range would be
    // undefined. Values outside the range land on the nearest end.
    const int index = static_cast<int>(
        std::clamp(position, double(slider_->minimum()), double(slider_->maximum())));
    // Setting the slider to its present index emits nothing, so the field must be rewritten here:
    // with values 0, 0.5 and 1, typing 0.6 while 0.5 is held puts 0.5 back.
    if (index == slider_->value())
        showValue();
    else
        slider_->setValue(index); // shows the value and re-plots
}

void IndependentVariableItem::showValue() {
    field_->setText(floatText(choice_.constant));
}

void IndependentVariableItem::enableValueControls() {
    const bool held = chooser_->currentIndex() == Held;
    slider_->setEnabled(held);
    field_->setEnabled(held);
}

int IndependentVariableItem::function() const {
    return chooser_->currentIndex();
}

void IndependentVariableItem::setFunction(int code) {
    // Emits no functionChosen, so the caller's own change does not come back to it. For the same
    // reason the controls are enabled by hand below.
    const QSignalBlocker blocker(chooser_);
    chooser_->setCurrentIndex(std::clamp(code, 0, 2));
    enableValueControls();
}

float IndependentVariableItem::heldValue() const {
    return choice_.constant;
}

uint32_t IndependentVariableItem::heldIndex() const {
    // The slider's minimum is 0, so the cast never meets a negative number.
    return static_cast<uint32_t>(slider_->value());
}

} // namespace sorvane
