/*
 * Builds the widgets that steer one plot view and keeps them in step with a ViewControls object. A
 * user's change goes out through the connections made in attach(); the resulting cameraChanged or
 * rotationChanged comes back into refresh(), which reloads the fields and sliders with their
 * signals blocked, so the loop ends there. Sliders hold whole positions only, so light and
 * rotation are scaled on the way in and out. The light conversions and the axis setters
 * dereference controls_ and so depend on attach() having run.
 */
#include "render/ViewControlsBar.h"

#include "render/ViewControls.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace sorvane {

namespace {

// Rotation slider positions per degree, so the half-degree animation steps show.
constexpr int kRotationSteps = 2;
// Whole slider positions across the light range, whose ends come from the ViewControls object.
constexpr int kLightSteps = 250;

QDoubleSpinBox* coordinateField(QWidget* parent) {
    auto* field = new QDoubleSpinBox(parent);
    field->setRange(-100.0, 100.0);
    field->setSingleStep(0.1);
    field->setDecimals(2);
    // valueChanged then waits until typing is finished, so half-typed numbers do not move the
    // camera.
    field->setKeyboardTracking(false);
    return field;
}

} // namespace

ViewControlsBar::ViewControlsBar(QWidget* parent)
    : QWidget(parent), light_(new QSlider(Qt::Horizontal, this)),
      rotation_(new QSlider(Qt::Horizontal, this)), animate_(new QPushButton(tr("Animate"), this)),
      reset_(new QPushButton(tr("Reset Camera"), this)),
      threeQuarter_(new QPushButton(tr("3/4 View"), this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Eye"), this), 0, 0);
    layout->addWidget(new QLabel(tr("Target"), this), 1, 0);
    for (int axis = 0; axis < 3; ++axis) {
        eye_[axis] = coordinateField(this);
        target_[axis] = coordinateField(this);
        layout->addWidget(eye_[axis], 0, axis + 1);
        layout->addWidget(target_[axis], 1, axis + 1);
    }
    light_->setRange(0, kLightSteps);
    rotation_->setRange(0, 360 * kRotationSteps);
    animate_->setCheckable(true);
    layout->addWidget(new QLabel(tr("Light height"), this), 2, 0);
    layout->addWidget(light_, 2, 1, 1, 3);
    layout->addWidget(new QLabel(tr("Rotation"), this), 3, 0);
    layout->addWidget(rotation_, 3, 1, 1, 3);
    // Three fields wide, so that the bar fits a narrow column beside the view.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(animate_);
    buttons->addWidget(reset_);
    layout->addLayout(buttons, 4, 1, 1, 3);
    threeQuarter_->setToolTip(tr("Shows a 3-D plot from above at an angle (key V)"));
    layout->addWidget(threeQuarter_, 5, 1, 1, 3);
}

void ViewControlsBar::setThreeDimensional(bool threeDimensional) {
    const QString why = threeDimensional ? QString() : tr("Turns and moves 3-D plots only");
    for (int axis = 0; axis < 3; ++axis) {
        for (QDoubleSpinBox* field : {eye_[axis], target_[axis]}) {
            field->setEnabled(threeDimensional);
            field->setToolTip(why);
        }
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{light_, rotation_, animate_, threeQuarter_}) {
        control->setEnabled(threeDimensional);
        // The 3/4 button keeps the tooltip from the constructor, which names its key.
        if (control != threeQuarter_)
            control->setToolTip(why);
    }
}

float ViewControlsBar::rotationSliderMaximum() const {
    // 720 positions at 2 per degree make 360.
    return static_cast<float>(rotation_->maximum()) / kRotationSteps;
}

float ViewControlsBar::lightFromSlider(int position) const {
    const float low = controls_->lightSliderMin();
    const float high = controls_->lightSliderMax();
    // With a range of 0 to 2, position 125 of 250 gives a height of 1.
    return low + (high - low) * static_cast<float>(position) / kLightSteps;
}

int ViewControlsBar::sliderFromLight(float height) const {
    const float low = controls_->lightSliderMin();
    const float high = controls_->lightSliderMax();
    // An empty or reversed range has no position to compute; returning here also avoids dividing
    // by zero.
    if (!(high > low))
        return 0;
    return static_cast<int>(std::lround((height - low) / (high - low) * kLightSteps));
}

// Needs a non-null controls object. A second call would double the connections, and one click on
// Animate would then toggle the animation twice.
void ViewControlsBar::attach(ViewControls* controls) {
    controls_ = controls;
    for (int axis = 0; axis < 3; ++axis) {
        connect(eye_[axis], &QDoubleSpinBox::valueChanged, this,
                [this, axis](double v) { setEye(axis, static_cast<float>(v)); });
        connect(target_[axis], &QDoubleSpinBox::valueChanged, this,
                [this, axis](double v) { setTarget(axis, static_cast<float>(v)); });
    }
    connect(light_, &QSlider::valueChanged, this,
            [this](int position) { controls_->setLightHeight(lightFromSlider(position)); });
    connect(rotation_, &QSlider::valueChanged, this, [this](int position) {
        controls_->setYRotation(static_cast<float>(position) / kRotationSteps);
    });
    connect(animate_, &QPushButton::clicked, this, [this] {
        controls_->toggleAnimatedRotation();
        // Toggling emits no signal, so refresh() does not run here and the button takes its
        // checked state from the controls directly.
        animate_->setChecked(controls_->isAnimated());
    });
    connect(reset_, &QPushButton::clicked, controls_, &ViewControls::resetCamera);
    connect(threeQuarter_, &QPushButton::clicked, controls_, &ViewControls::showThreeQuarterView);
    connect(controls_, &ViewControls::cameraChanged, this, &ViewControlsBar::refresh);
    connect(controls_, &ViewControls::rotationChanged, this, &ViewControlsBar::refresh);
    refresh();
}

// Axis 0 is x, 1 is y, and any other value is treated as z.
void ViewControlsBar::setEye(int axis, float value) {
    if (axis == 0)
        controls_->setEyeXPos(value);
    else if (axis == 1)
        controls_->setEyeYPos(value);
    else
        controls_->setEyeZPos(value);
}

void ViewControlsBar::setTarget(int axis, float value) {
    if (axis == 0)
        controls_->setEyeXDir(value);
    else if (axis == 1)
        controls_->setEyeYDir(value);
    else
        controls_->setEyeZDir(value);
}

void ViewControlsBar::refresh() {
    if (!controls_)
        return;
    const std::array<float, 3> eye{controls_->eyeXPos(), controls_->eyeYPos(),
                                   controls_->eyeZPos()};
    const std::array<float, 3> target{controls_->eyeXDir(), controls_->eyeYDir(),
                                      controls_->eyeZDir()};
    for (int axis = 0; axis < 3; ++axis) {
        // Without the blockers, setValue() would send the shown number, rounded to two decimals,
        // back to the camera: an eye at 1.234 would become 1.23.
        const QSignalBlocker eyeBlocker(eye_[axis]);
        const QSignalBlocker targetBlocker(target_[axis]);
        eye_[axis]->setValue(eye[axis]);
        target_[axis]->setValue(target[axis]);
    }
    const QSignalBlocker lightBlocker(light_);
    // A height outside the light range gives a position outside 0 to 250, which the slider clamps
    // to its nearest end.
    light_->setValue(sliderFromLight(controls_->lightHeight()));
    // The slider shows the rotation folded into one turn; dragging it steps from the last value.
    if (!rotation_->isSliderDown()) {
        // Unblocked, the folded and rounded angle would come back through setYRotation() as if the
        // user had moved the slider.
        const QSignalBlocker rotationBlocker(rotation_);
        rotation_->setValue(static_cast<int>(std::lround(controls_->yRotation() * kRotationSteps)));
    }
    // No blocker is needed: setChecked() does not emit clicked, the one signal of this button that
    // attach() connects.
    animate_->setChecked(controls_->isAnimated());
}

} // namespace sorvane
