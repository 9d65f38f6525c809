#pragma once

#include <QWidget>

#include <array>

class QDoubleSpinBox;
class QPushButton;
class QSlider;

namespace sorvane {

class ViewControls;

// The window's controls for the camera, the light and the rotation of one plot view: eye and
// target fields, the light-height slider, the rotation slider with the animation toggle and the
// camera reset.
class ViewControlsBar : public QWidget {
    Q_OBJECT
public:
    explicit ViewControlsBar(QWidget* parent = nullptr);

    // Connects the controls both ways; call once.
    void attach(ViewControls* controls);

    // One turn of the rotation slider, in degrees.
    float rotationSliderMaximum() const;
    QSlider* rotationSlider() const { return rotation_; }
    QSlider* lightSlider() const { return light_; }
    QPushButton* animateButton() const { return animate_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* threeQuarterButton() const { return threeQuarter_; }
    // Eye, target, light, rotation, animation and the 3/4 view act on 3-D plots only: off while
    // a 2-D plot is on show.
    void setThreeDimensional(bool threeDimensional);
    QDoubleSpinBox* eyeField(int axis) const { return eye_[axis]; }
    QDoubleSpinBox* targetField(int axis) const { return target_[axis]; }

    // Shows the controls' current values again.
    void refresh();

private:
    void setEye(int axis, float value);
    void setTarget(int axis, float value);
    float lightFromSlider(int position) const;
    int sliderFromLight(float height) const;

    ViewControls* controls_ = nullptr;
    std::array<QDoubleSpinBox*, 3> eye_{};
    std::array<QDoubleSpinBox*, 3> target_{};
    QSlider* light_;
    QSlider* rotation_;
    QPushButton* animate_;
    QPushButton* reset_;
    QPushButton* threeQuarter_;
};

} // namespace sorvane
