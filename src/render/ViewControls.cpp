/*
 * Passes camera, light and rotation changes on to a ViewTarget and reports them by signal. The
 * camera and light setters share one path: write to the view, then redraw(), which asks for a
 * repaint and emits cameraChanged. Rotation works differently: the view holds an accumulated
 * angle, and slider positions become steps measured from the last stored slider value, so code
 * that changes one has to account for the other.
 */
#include "render/ViewControls.h"

#include "render/ViewMath.h"

namespace sorvane {

ViewControls::ViewControls(ViewTarget& view, std::function<float()> sliderMaximum, QObject* parent)
    : QObject(parent), view_(view), sliderMaximum_(std::move(sliderMaximum)) {}

float ViewControls::eyeXPos() const {
    return static_cast<float>(view_.camera().viewPos.x);
}
float ViewControls::eyeYPos() const {
    return static_cast<float>(view_.camera().viewPos.y);
}
float ViewControls::eyeZPos() const {
    return static_cast<float>(view_.camera().viewPos.z);
}
float ViewControls::eyeXDir() const {
    return static_cast<float>(view_.camera().viewDir.x);
}
float ViewControls::eyeYDir() const {
    return static_cast<float>(view_.camera().viewDir.y);
}
float ViewControls::eyeZDir() const {
    return static_cast<float>(view_.camera().viewDir.z);
}
float ViewControls::lightHeight() const {
    return view_.lightHeight();
}

void ViewControls::redraw() {
    view_.setNeedsDisplay();
    emit cameraChanged();
}

void ViewControls::setEyeXPos(float value) {
    view_.camera().viewPos.x = value;
    redraw();
}

void ViewControls::setEyeYPos(float value) {
    view_.camera().viewPos.y = value;
    redraw();
}

void ViewControls::setEyeZPos(float value) {
    view_.camera().viewPos.z = value;
    // The projection is brought up to date with the new z before the repaint is asked for; the x
    // and y setters leave it alone.
    view_.updateProjection();
    redraw();
}

void ViewControls::setEyeXDir(float value) {
    view_.camera().viewDir.x = value;
    redraw();
}

void ViewControls::setEyeYDir(float value) {
    view_.camera().viewDir.y = value;
    redraw();
}

void ViewControls::setEyeZDir(float value) {
    view_.camera().viewDir.z = value;
    view_.updateProjection();
    redraw();
}

void ViewControls::setLightHeight(float value) {
    view_.setLightHeight(value);
    redraw();
}

float ViewControls::yRotation() const {
    return foldedRotation(view_.yRotation(), sliderMaximum_());
}

void ViewControls::setYRotation(float value) {
    // The step is measured from the old slider value, so that value is replaced only afterwards.
    const float d = setCameraPos(yRotationSliderValue_, value, sliderMaximum_());
    view_.setYRotation(view_.yRotation() + d);
    yRotationSliderValue_ = value;
    view_.setNeedsDisplay();
    emit rotationChanged();
}

void ViewControls::incYRotation(float angle) {
    view_.setYRotation(view_.yRotation() + angle);
    // Moves the slider value along with the view; otherwise the next setYRotation() would measure
    // its step from an outdated position.
    yRotationSliderValue_ += angle;
    view_.setNeedsDisplay();
    emit rotationChanged();
}

void ViewControls::animationTimer() {
    if (!isAnimated_)
        return;
    // The stored value is not folded, so it climbs past the slider's maximum while the animation
    // runs.
    setYRotation(yRotationSliderValue_ + 0.5f);
}

void ViewControls::toggleAnimatedRotation() {
    isAnimated_ = !isAnimated_;
}

void ViewControls::resetCamera() {
    const CameraResetValues reset;
    setEyeXPos(reset.eyeXPos);
    setEyeYPos(reset.eyeYPos);
    setEyeZPos(reset.eyeZPos);
    setEyeXDir(reset.eyeXDir);
    setEyeYDir(reset.eyeYDir);
    setEyeZDir(reset.eyeZDir);
    setLightHeight(reset.lightHeight);
    CameraRecord& camera = view_.camera();
    camera.aperture = reset.aperture;
    camera.rotPoint = view_.origin();
    camera.viewUp = reset.viewUp;
}

void ViewControls::showThreeQuarterView() {
    const ThreeQuarterView preset;
    // resetCamera() overwrites the light height, so it is read first and put back afterwards.
    const float light = view_.lightHeight();
    resetCamera();
    setLightHeight(light);
    setEyeXPos(static_cast<float>(preset.eye.x));
    setEyeYPos(static_cast<float>(preset.eye.y));
    setEyeZPos(static_cast<float>(preset.eye.z));
    setEyeXDir(static_cast<float>(preset.target.x));
    setEyeYDir(static_cast<float>(preset.target.y));
    setEyeZDir(static_cast<float>(preset.target.z));
    // The turn itself, not a step from wherever the slider was.
    view_.setYRotation(preset.rotation);
    // Matches the stored slider value to the absolute angle of 30, so a following slider move to
    // 40 turns the view by 10 degrees.
    yRotationSliderValue_ = preset.rotation;
    view_.setNeedsDisplay();
    emit rotationChanged();
}

} // namespace sorvane
