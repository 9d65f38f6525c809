#pragma once

#include "render/ViewTarget.h"

#include <QObject>

#include <functional>

namespace sorvane {

// The camera, light and rotation of one plot view as properties for the window's controls, the
// camera reset and the animated rotation. Every setter writes through to the view and asks it to
// redraw; only the rotation slider's last value is kept here.
class ViewControls : public QObject {
    Q_OBJECT
public:
    // sliderMaximum reads the rotation slider's maximum (the size of one turn) at run time.
    ViewControls(ViewTarget& view, std::function<float()> sliderMaximum, QObject* parent = nullptr);

    float eyeXPos() const;
    float eyeYPos() const;
    float eyeZPos() const;
    float eyeXDir() const;
    float eyeYDir() const;
    float eyeZDir() const;
    float lightHeight() const;
    void setEyeXPos(float value);
    void setEyeYPos(float value);
    void setEyeZPos(float value);
    void setEyeXDir(float value);
    void setEyeYDir(float value);
    void setEyeZDir(float value);
    void setLightHeight(float value);

    float lightSliderMax() const { return lightSliderMax_; }
    float lightSliderMin() const { return lightSliderMin_; }
    void setLightSliderMax(float value) { lightSliderMax_ = value; }
    void setLightSliderMin(float value) { lightSliderMin_ = value; }

    // The view's rotation folded into the slider's range.
    float yRotation() const;
    // Turns the view by the wrapped difference from the previous slider value to value.
    void setYRotation(float value);
    void incYRotation(float angle);
    float yRotationSliderValue() const { return yRotationSliderValue_; }

    // One animation tick: half a degree while the animation is on.
    void animationTimer();
    void toggleAnimatedRotation();
    bool isAnimated() const { return isAnimated_; }

    // Camera and light back to their standard values; rotation and animation untouched.
    void resetCamera();
    // The "3/4 view": the camera above the plot looking down at an angle, turned by the
    // preset's rotation; the light keeps its height and the animation its state.
    void showThreeQuarterView();

signals:
    // The rotation slider should show yRotation() again.
    void rotationChanged();
    // A camera or light property changed (the controls showing it should refresh).
    void cameraChanged();

private:
    void redraw();

    ViewTarget& view_;
    std::function<float()> sliderMaximum_;
    float yRotationSliderValue_ = 0.0f;
    bool isAnimated_ = false;
    float lightSliderMax_ = 0.0f;
    float lightSliderMin_ = 0.0f;
};

} // namespace sorvane
