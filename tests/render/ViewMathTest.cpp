/*
 * Checks the arithmetic behind turning, zooming and panning a 3D view, and the ViewControls object
 * that applies part of it to a ViewTarget. The pure functions are run over tables or single
 * values. The control tests share a fixture whose FakeView keeps the camera, rotation and light in
 * plain fields and counts projection updates and redraws, so a call on the controls is judged by
 * what it leaves in the view. The gesture tests call free functions for wheel, drag and visible
 * range and compare the returned positions and ranges.
 */
#include "render/ViewMath.h"
#include "render/ViewControls.h"
#include "render/ViewGestures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace sorvane {
namespace {

struct WrapCase {
    float oldValue;
    float newValue;
    float expected;
};

// The result is the signed step from old to new, moved by one full turn when it is longer than
// half a turn: 350 to 10 is -340, which becomes +20. A step of exactly half a turn keeps its
// direction, so 0 to 180 gives 180 and 180 to 0 gives -180.
TEST(ViewMath, WrappedDifferenceTakesTheShortWayRound) {
    const WrapCase cases[] = {
        {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f}, {10.0f, 100.0f, 90.0f},
        {0.0f, 180.0f, 180.0f}, {180.0f, 0.0f, -180.0f}, {359.5f, 360.0f, 0.5f},
        {5.0f, 5.0f, 0.0f},
    };
    for (const WrapCase& c : cases)
        EXPECT_FLOAT_EQ(setCameraPos(c.oldValue, c.newValue, 360.0f), c.expected)
            << c.oldValue << " -> " << c.newValue;
}

// Folding drops whole turns and keeps the sign: 725 less two turns is 5, while -30 stays -30 and
// is not raised to 330.
TEST(ViewMath, FoldedRotationStaysInOneTurn) {
    const std::pair<float, float> cases[] = {
        {725.0f, 5.0f},   {360.0f, 0.0f}, {-30.0f, -30.0f},
        {359.5f, 359.5f}, {0.0f, 0.0f},   {1080.5f, 0.5f},
    };
    for (const auto& [rotation, expected] : cases)
        EXPECT_FLOAT_EQ(foldedRotation(rotation, 360.0f), expected) << rotation;
}

TEST(ViewMath, ProjectionPlanesNeverCloserThanTheirBounds) {
    struct Case {
        float shapeSize;
        double eyeZ;
        double nearPlane;
        double farPlane;
    };
    // The rows fit near = -eyeZ - shapeSize / 2 and far = 10 * (-eyeZ + shapeSize / 2), held at no
    // less than 0.1 and 10. An eye at -10 gives 10 - 2.5 = 7.5 and 10 * 12.5 = 125; at -2 the near
    // plane would be -0.5, so 0.1 applies.
    const Case cases[] = {
        {5.0f, 4.0, 0.1, 10.0},    // the standard camera
        {5.0f, -10.0, 7.5, 125.0}, // behind the scene
        {0.0f, 0.0, 0.1, 10.0},    // before the context is prepared
        {5.0f, -2.0, 0.1, 45.0},
    };
    for (const Case& c : cases) {
        const ProjectionPlanes planes = projectionPlanes(c.shapeSize, c.eyeZ);
        EXPECT_DOUBLE_EQ(planes.nearPlane, c.nearPlane) << c.eyeZ;
        EXPECT_DOUBLE_EQ(planes.farPlane, c.farPlane) << c.eyeZ;
    }
}

TEST(ViewMath, BoundsTruncateTowardZero) {
    EXPECT_EQ(truncatedExtent(300.7), 300);
    EXPECT_EQ(truncatedExtent(200.2), 200);
    EXPECT_EQ(truncatedExtent(0.0), 0);
    EXPECT_EQ(truncatedExtent(-3.0), 0);
    // Converting a double beyond the int32_t range is undefined in C++, so the value has to be
    // capped before the cast.
    EXPECT_EQ(truncatedExtent(1e12), std::numeric_limits<int32_t>::max());
}

TEST(ViewMath, AspectRatioIsFormedInSinglePrecision) {
    const float expected = 300.0f / 200.0f;
    EXPECT_EQ(aspectRatio(300, 200), expected);
    // The float nearest to 1/3 is not the double nearest to it, so this fails if the quotient is
    // formed and returned in double.
    EXPECT_NE(static_cast<double>(aspectRatio(1, 3)), 1.0 / 3.0);
}

// A view that records what the controls ask of it.
class FakeView : public ViewTarget {
public:
    CameraRecord& camera() override { return camera_; }
    const Point3& origin() const override { return sceneOrigin(); }
    void updateProjection() override { ++projections; }
    float yRotation() const override { return rotation; }
    void setYRotation(float degrees) override { rotation = degrees; }
    float lightHeight() const override { return light; }
    void setLightHeight(float height) override { light = height; }
    void setNeedsDisplay() override { ++redraws; }

    CameraRecord camera_;
    float rotation = 0.0f;
    float light = 2.0f;
    int projections = 0;
    int redraws = 0;
};

class ViewControlsTest : public ::testing::Test {
protected:
    FakeView view;
    float sliderMaximum = 360.0f;
    // Declared last because it is built on a reference to view, and so is also destroyed before
    // it. The lambda reads sliderMaximum when called, so a test can change the maximum after
    // construction.
    ViewControls controls{view, [this] { return sliderMaximum; }};
};

TEST_F(ViewControlsTest, OnlyTheDepthSettersRecomputeTheProjection) {
    using Setter = void (ViewControls::*)(float);
    const std::pair<Setter, int> cases[] = {
        {&ViewControls::setEyeXPos, 0},     {&ViewControls::setEyeYPos, 0},
        {&ViewControls::setEyeZPos, 1},     {&ViewControls::setEyeXDir, 0},
        {&ViewControls::setEyeYDir, 0},     {&ViewControls::setEyeZDir, 1},
        {&ViewControls::setLightHeight, 0},
    };
    for (const auto& [setter, projections] : cases) {
        view.projections = 0;
        view.redraws = 0;
        (controls.*setter)(3.5f);
        EXPECT_EQ(view.projections, projections);
        EXPECT_EQ(view.redraws, 1);
    }
    EXPECT_EQ(view.camera_.viewPos.x, 3.5);
    EXPECT_EQ(view.camera_.viewDir.z, 3.5);
    EXPECT_EQ(controls.eyeYDir(), 3.5f);
    EXPECT_EQ(view.light, 3.5f);
}

TEST_F(ViewControlsTest, TheDepthIsStoredBeforeTheProjectionIsRecomputed) {
    struct Recording : FakeView {
        double zSeen = 0.0;
        // Takes the depth at the moment of the call; if the projection were updated before the
        // store, this would hold the old depth and not 7.
        void updateProjection() override { zSeen = camera_.viewPos.z; }
    } recording;
    ViewControls c(recording, [] { return 360.0f; });
    c.setEyeZPos(7.0f);
    EXPECT_EQ(recording.zSeen, 7.0);
}

TEST_F(ViewControlsTest, ResetCameraSetsTheStandardPositionAndKeepsTheRotation) {
    view.rotation = 123.0f;
    view.camera_.aperture = 10.0;
    view.camera_.rotPoint = {1, 2, 3};
    controls.resetCamera();
    const CameraRecord& c = view.camera_;
    EXPECT_EQ(c.viewPos.x, 0.0);
    EXPECT_EQ(c.viewPos.y, 1.0);
    EXPECT_EQ(c.viewPos.z, 4.0);
    EXPECT_EQ(c.viewDir.x, 0.0);
    EXPECT_EQ(c.viewDir.y, -2.0);
    EXPECT_EQ(c.viewDir.z, -10.0);
    EXPECT_EQ(c.viewUp.y, 1.0);
    EXPECT_EQ(c.viewUp.x + c.viewUp.z, 0.0);
    EXPECT_EQ(c.rotPoint.x + c.rotPoint.y + c.rotPoint.z, 0.0);
    EXPECT_EQ(c.aperture, 40.0);
    EXPECT_EQ(view.light, 1.0f);
    EXPECT_EQ(view.rotation, 123.0f);
    EXPECT_EQ(view.projections, 2); // eye z and target z
    EXPECT_EQ(view.redraws, 7);
}

TEST_F(ViewControlsTest, SliderStepsAcrossTheEndTurnTheShortWay) {
    controls.setYRotation(170.0f);
    controls.setYRotation(350.0f); // exactly half a turn and less are not wrapped
    EXPECT_FLOAT_EQ(view.rotation, 350.0f);
    // The slider goes from 350 to 10, a step of -340 that wraps to +20, so the view runs on to 370
    // and does not spin back. yRotation() folds that 370 to 10.
    controls.setYRotation(10.0f);
    EXPECT_FLOAT_EQ(view.rotation, 370.0f);
    EXPECT_FLOAT_EQ(controls.yRotationSliderValue(), 10.0f);
    EXPECT_FLOAT_EQ(controls.yRotation(), 10.0f);
    controls.setYRotation(350.0f);
    EXPECT_FLOAT_EQ(view.rotation, 350.0f);
}

TEST_F(ViewControlsTest, TickTurnsHalfADegreeOnlyWhileAnimated) {
    QSignalSpy rotated(&controls, &ViewControls::rotationChanged);
    controls.setYRotation(359.5f);
    // From 0 to 359.5 the short way is half a degree back, so the view is at -0.5 here and not at
    // 359.5. The later checks therefore compare with this saved value.
    const float before = view.rotation;
    const int redrawsBefore = view.redraws;
    controls.animationTimer();
    EXPECT_EQ(view.rotation, before);
    EXPECT_EQ(view.redraws, redrawsBefore);

    controls.toggleAnimatedRotation();
    EXPECT_TRUE(controls.isAnimated());
    controls.animationTimer();
    EXPECT_FLOAT_EQ(controls.yRotationSliderValue(), 360.0f);
    EXPECT_FLOAT_EQ(view.rotation, before + 0.5f);
    EXPECT_EQ(view.redraws, redrawsBefore + 1);
    EXPECT_EQ(rotated.count(), 2);

    controls.toggleAnimatedRotation();
    controls.animationTimer();
    EXPECT_FLOAT_EQ(view.rotation, before + 0.5f);
}

TEST_F(ViewControlsTest, IncYRotationAddsToViewAndSlider) {
    controls.setYRotation(20.0f);
    controls.incYRotation(15.0f);
    EXPECT_FLOAT_EQ(view.rotation, 35.0f);
    EXPECT_FLOAT_EQ(controls.yRotationSliderValue(), 35.0f);
}

TEST_F(ViewControlsTest, TheSliderMaximumIsReadAtEachStep) {
    sliderMaximum = 100.0f;
    controls.setYRotation(40.0f);
    // A step of 50 is exactly half of this slider and is not wrapped, so the view stands at 90
    // before the next call.
    controls.setYRotation(90.0f);
    controls.setYRotation(10.0f); // across the end of a 100 slider: +20
    EXPECT_FLOAT_EQ(view.rotation, 110.0f);
    EXPECT_FLOAT_EQ(controls.yRotation(), 10.0f);
}

TEST(StandardCamera, MatchesTheReset) {
    const CameraRecord c = standardCamera();
    EXPECT_EQ(c.viewPos.z, 4.0);
    EXPECT_EQ(c.viewDir.y, -2.0);
    EXPECT_EQ(c.viewUp.y, 1.0);
    EXPECT_EQ(c.viewWidth, 0);
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

TEST(ViewGestures, TheWheelMovesTheEyeTowardsTheTargetAndNeverThroughIt) {
    const Point3 eye{0, 1, 4};
    const Point3 target{0, -2, -10};
    const auto distance = [&](const Point3& p) {
        return std::hypot(p.x - target.x, p.y - target.y, p.z - target.z);
    };
    const double start = distance(eye);
    const double fromCentre = std::hypot(eye.x, eye.y, eye.z);
    const Point3 in = zoomedEye(eye, target, 1.0);
    // A sixth of the way to the scene's centre, along the line to the target.
    EXPECT_NEAR(start - distance(in), 0.15 * fromCentre, 1e-9);
    // The cross product of the step and the line to the target, taken in the y-z plane; zero means
    // that the two are parallel.
    EXPECT_NEAR((in.y - eye.y) * (target.z - eye.z) - (in.z - eye.z) * (target.y - eye.y), 0.0,
                1e-9);
    // Three notches leave the eye in front of the plot, which spans z from −1 to 1.
    EXPECT_GT(zoomedEye(eye, target, 3.0).z, 1.0);
    const Point3 out = zoomedEye(eye, target, -1.0);
    EXPECT_GT(distance(out), start);
    Point3 far = eye;
    for (int notch = 0; notch < 500; ++notch)
        far = zoomedEye(far, target, 1.0);
    // Repeated notches end 0.3 short of the target. The distance alone would also hold on the far
    // side, hence the check on z after it.
    EXPECT_NEAR(distance(far), 0.3, 1e-9);
    EXPECT_GT(far.z, target.z);
    // With eye and target in one place there is no direction to move along, and the eye must come
    // back unchanged and not as NaN.
    const Point3 same = zoomedEye(target, target, 1.0);
    EXPECT_EQ(same.z, target.z);
}

TEST(ViewGestures, DragsTurnAndPan) {
    EXPECT_FLOAT_EQ(rotationForDrag(60.0), 30.0f);
    EXPECT_FLOAT_EQ(rotationForDrag(-10.0), -5.0f);
    const CameraRecord camera = standardCamera();
    const PannedCamera panned = pannedCamera(camera, -100.0, 0.0, 400);
    // To the right, along x alone for the standard camera, eye and target alike.
    EXPECT_GT(panned.eye.x, 0.0);
    EXPECT_NEAR(panned.eye.y, camera.viewPos.y, 1e-9);
    EXPECT_NEAR(panned.target.x - camera.viewDir.x, panned.eye.x, 1e-9);
    const PannedCamera up = pannedCamera(camera, 0.0, 50.0, 400);
    EXPECT_GT(up.eye.y, camera.viewPos.y);
}

TEST(ViewGestures, TheVisibleRangeZoomsAboutThePointerAndStaysOnTheData) {
    const VisibleRange all;
    // The default range runs from -1 to 1. One step divides its width by 1.25, giving 1.6, and the
    // point at -1 + 0.25 * 2 = -0.5 stays put, so the new range runs from -0.9 to 0.7.
    const VisibleRange in = zoomedRange(all, 0.25, 0.5, 1.0);
    EXPECT_NEAR(in.xMax - in.xMin, 2.0 / 1.25, 1e-12);
    // The point a quarter along stays a quarter along.
    EXPECT_NEAR(in.xMin + 0.25 * (in.xMax - in.xMin), -0.5, 1e-12);
    EXPECT_EQ(zoomedRange(in, 0.5, 0.5, -10.0), all); // never beyond the whole square
    const VisibleRange tiny = zoomedRange(all, 0.5, 0.5, 100.0);
    EXPECT_NEAR(tiny.xMax - tiny.xMin, 0.002, 1e-9);
    const VisibleRange moved = pannedRange(in, 0.5, 0.0);
    EXPECT_NEAR(moved.xMin, in.xMin - 0.5 * (in.xMax - in.xMin), 1e-12);
    const VisibleRange away = pannedRange(in, -100.0, 100.0);
    EXPECT_LT(away.xMin, 1.0); // some data stays in view
    EXPECT_GT(away.yMax, -1.0);
}

} // namespace
} // namespace sorvane
