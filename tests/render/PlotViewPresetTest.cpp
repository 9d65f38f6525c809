/*
 * Checks the three-quarter camera preset, which controls are enabled for each kind of plot, the
 * background of exported images and the placing of labels around a 3-D surface. Two builders
 * supply the pictures, a flat surface and a two-point line. The panel tests push them through
 * showPlot on a shown window, act through buttons, keys or setters, and read back the camera, the
 * control values or pixels. The camera persists between the steps of a test, so the order of
 * reset, preset and framebuffer grab matters. The label test needs no panel and renders frames
 * straight from plot inputs.
 */
#include "PlotFixtures.h"
#include "render/OffscreenPlot.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotPanel.h"
#include "render/PlotVectorExport.h"
#include "render/ViewControls.h"
#include "render/ViewControlsBar.h"
#include "render/ViewMath.h"
#include "results/PlotAnnotation.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>

#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace sorvane {
namespace {

PlotPicture surfacePicture() {
    PlotPicture picture;
    picture.dimensions = 3;
    // The picture refers to vertex storage that outlives it.
    static const std::vector<float> surface = test::flatSurface3D(4, 0.5f);
    picture.data = surface;
    // A range holds a first vertex and a vertex count, while the storage counts floats. Each
    // vertex takes six of them, so 72 floats would give a count of 12.
    picture.ranges = {{0, static_cast<uint32_t>(surface.size() / 6)}};
    picture.colors = {{1, 0, 0, 0.9f}};
    picture.labels = {"day", "/Field/rate"};
    picture.annotation.present = true;
    picture.annotation.hasDepth = true;
    picture.annotation.horizontal = {"day", "day", 10'000'000.0, 30'000'000.0};
    picture.annotation.depth = {"/Field/rate", "rate", 0.0, 4.0};
    picture.annotation.value = {"flow", "flow", 0.0, 14.5, 0.0, 1.0};
    picture.annotation.legend = {{"flow, sum of 4 cells", 1.0f, {1, 0, 0, 1}}};
    picture.legendNames = {"flow, sum of 4 cells"};
    return picture;
}

PlotPicture curvePicture() {
    PlotPicture picture;
    picture.dimensions = 2;
    static const std::vector<float> curve = test::curve2D({{-1.0f, -0.5f}, {1.0f, 0.5f}});
    picture.data = curve;
    picture.ranges = {{0, 2}};
    picture.colors = {{0, 1, 0, 0.9f}};
    picture.labels = {"day"};
    picture.annotation.present = true;
    picture.annotation.horizontal = {"day", "day", 0.0, 100.0};
    picture.annotation.value = {"flow", "flow", 0.0, 10.0};
    picture.annotation.legend = {{"flow", 1.0f, {0, 1, 0, 1}}};
    picture.resetCamera = true;
    return picture;
}

class PlotViewPresets : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test sends keys to or grabs
    // pixels from a window that never appeared. Each test gets a fresh panel.
    void SetUp() override {
        panel.resize(900, 600);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    PlotPanel panel;
};

TEST_F(PlotViewPresets, TheThreeQuarterViewLooksDownAtAnAngleByButtonAndKeyAndResetGoesBack) {
    panel.showPlot(surfacePicture());
    const ThreeQuarterView preset;
    ViewControlsBar* bar = panel.controlsBar();
    // A new 3-D plot keeps the standard camera.
    EXPECT_EQ(panel.view()->camera().viewPos.y, 1.0);
    for (const bool byKey : {false, true}) {
        // Both passes start from the reset camera and no rotation; otherwise the key pass could
        // succeed on what the button pass had left behind.
        panel.resetCamera();
        panel.controls()->setYRotation(0.0f);
        if (byKey) {
            panel.view()->setFocus();
            QTest::keyClick(panel.view(), Qt::Key_V);
        } else {
            bar->threeQuarterButton()->click();
        }
        const CameraRecord& c = panel.view()->camera();
        // The expected values go through float first because EXPECT_DOUBLE_EQ tolerates only a few
        // units in the last place: 2.6 as a double and 2.6 rounded to float already differ by
        // about 1e-7.
        EXPECT_DOUBLE_EQ(c.viewPos.y, static_cast<float>(preset.eye.y)) << byKey;
        EXPECT_DOUBLE_EQ(c.viewPos.z, static_cast<float>(preset.eye.z)) << byKey;
        EXPECT_DOUBLE_EQ(c.viewDir.y, static_cast<float>(preset.target.y)) << byKey;
        EXPECT_FLOAT_EQ(panel.view()->yRotation(), preset.rotation) << byKey;
        // The fields and the slider show it.
        EXPECT_DOUBLE_EQ(bar->eyeField(1)->value(), 2.6);
        // The slider counts half degrees, so a rotation of 30 would stand at 60.
        EXPECT_EQ(bar->rotationSlider()->value(), static_cast<int>(preset.rotation * 2));
    }
    // The surface is seen from above: it covers much more of the frame than edge-on.
    const auto covered = [](const QImage& frame) {
        // Samples every fourth pixel in both directions, one in sixteen, which is enough to
        // compare two frames of the same view.
        int red = 0;
        for (int y = 0; y < frame.height(); y += 4)
            for (int x = 0; x < frame.width(); x += 4) {
                const QColor c = frame.pixelColor(x, y);
                red += c.red() > 100 && c.green() < 60 && c.blue() < 60;
            }
        return red;
    };
    // The camera still holds the preset from the key pass, so this grab has to come before the
    // reset.
    const int above = covered(panel.view()->grabFramebuffer());
    bar->resetButton()->click();
    panel.controls()->setYRotation(0.0f);
    const int edgeOn = covered(panel.view()->grabFramebuffer());
    // With 300 red samples edge-on, at least 601 are needed from above.
    EXPECT_GT(above, edgeOn * 2) << above << " against " << edgeOn;
    EXPECT_EQ(panel.view()->camera().viewPos.y, 1.0);
}

TEST_F(PlotViewPresets, CameraControlsAreOffForA2DPlotAndExportFollowsThePlotOnShow) {
    ViewControlsBar* bar = panel.controlsBar();
    EXPECT_FALSE(panel.exportButton()->isEnabled());
    EXPECT_TRUE(panel.exportFilters().isEmpty());
    struct Step {
        PlotPicture picture;
        bool threeDimensional;
    };
    // The 2-D plot comes first, so the second step also shows the camera controls coming back on
    // after they were off.
    for (const Step& step : {Step{curvePicture(), false}, Step{surfacePicture(), true}}) {
        panel.showPlot(step.picture);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(bar->eyeField(axis)->isEnabled(), step.threeDimensional);
            EXPECT_EQ(bar->targetField(axis)->isEnabled(), step.threeDimensional);
        }
        EXPECT_EQ(bar->lightSlider()->isEnabled(), step.threeDimensional);
        EXPECT_EQ(bar->rotationSlider()->isEnabled(), step.threeDimensional);
        EXPECT_EQ(bar->animateButton()->isEnabled(), step.threeDimensional);
        EXPECT_EQ(bar->threeQuarterButton()->isEnabled(), step.threeDimensional);
        // Every format works for both kinds of plot.
        EXPECT_TRUE(panel.exportButton()->isEnabled());
        EXPECT_EQ(panel.exportFilters().size(), 3);
    }
    // The key does nothing to a 2-D plot's camera.
    panel.showPlot(curvePicture());
    panel.view()->setFocus();
    QTest::keyClick(panel.view(), Qt::Key_V);
    // The standard eye height is 1.0; had the key applied the preset, this would read about 2.6.
    EXPECT_EQ(panel.view()->camera().viewPos.y, 1.0);
    panel.clearPlot();
    EXPECT_FALSE(panel.exportButton()->isEnabled());
}

// The corner is the background; the darkest pixel of the picture is text or an axis.
struct Corners {
    QColor corner;
    // Starts at 765, the sum of three full channels, so a pixel can only lower it.
    int darkest = 255 * 3;
};

Corners cornerAndDarkest(const QImage& image) {
    // Only the corner is given here and darkest keeps its 765. If the image failed to load,
    // pixelColor yields an invalid colour and the loops do not run, so the caller's corner and
    // darkness checks both fail.
    Corners c{image.pixelColor(1, 1)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            c.darkest = std::min(c.darkest, p.red() + p.green() + p.blue());
        }
    return c;
}

TEST_F(PlotViewPresets, WhiteExportsHaveAWhiteCornerAndDarkText) {
    QTemporaryDir dir;
    for (const PlotPicture& picture : {curvePicture(), surfacePicture()}) {
        panel.showPlot(picture);
        const QString png = dir.filePath("white.png");
        QString error;
        ASSERT_TRUE(panel.exportPlot(png, QSize(400, 300), &error, PlotBackground::White))
            << error.toStdString();
        const Corners white = cornerAndDarkest(QImage(png));
        EXPECT_EQ(white.corner, QColor(Qt::white)) << picture.dimensions;
        // The limit applies to the sum of the channels: a grey of 60 gives 180 and passes, a grey
        // of 70 gives 210 and does not.
        EXPECT_LT(white.darkest, 200) << picture.dimensions; // the numbers read on white
        // Black stays the view's and the default export's.
        ASSERT_TRUE(panel.exportPlot(png, QSize(400, 300), &error));
        // The default export overwrote the same path, so a white file left in place would fail
        // here.
        EXPECT_EQ(QImage(png).pixelColor(1, 1), QColor(Qt::black));
        EXPECT_EQ(panel.view()->grabFramebuffer().pixelColor(1, 1), QColor(Qt::black));
    }
}

TEST(SurfaceLabels, StayWholeInsideTheViewAndKeepTheirTextsWhileTheViewTurns) {
    PlotInputs inputs = defaultPlotInputs();
    const PlotPicture picture = surfacePicture();
    inputs.dimensions = 3;
    inputs.data.assign(picture.data.begin(), picture.data.end());
    inputs.ranges = picture.ranges;
    inputs.colors = picture.colors;
    inputs.annotation = picture.annotation;
    // Both the path and its last part contain "rain", so the search below picks up whichever of
    // them is drawn.
    inputs.annotation.depth.title = "/World/Field/Soil/Layers/rain";
    inputs.annotation.depth.lastPart = "rain";
    const ThreeQuarterView preset;
    inputs.camera.viewPos = preset.eye;
    inputs.camera.viewDir = preset.target;
    const QSize size(420, 320);
    QStringList depthTitles;
    for (float rotation = 0.0f; rotation < 360.0f; rotation += 30.0f) {
        inputs.yRotation = rotation;
        QString error;
        const SurfaceFrame frame = renderSurfaceFrame(inputs, size, &error);
        ASSERT_FALSE(frame.image.isNull()) << error.toStdString();
        const QRectF view(QPointF(0, 0), QSizeF(size));
        // Without this, a frame that lost its labels would pass the loop below unexamined.
        ASSERT_FALSE(frame.decorations.labels.empty());
        for (const PlacedLabel& label : frame.decorations.labels) {
            EXPECT_TRUE(view.contains(label.rect))
                << label.text.toStdString() << " at " << rotation << " degrees";
            if (label.text.contains("rain") && !depthTitles.contains(label.text))
                depthTitles << label.text;
        }
        // Large values carry separators.
        const bool grouped =
            std::any_of(frame.decorations.labels.begin(), frame.decorations.labels.end(),
                        [](const PlacedLabel& label) { return label.text.contains(","); });
        EXPECT_TRUE(grouped) << rotation;
    }
    // Distinct texts are gathered over all twelve angles: a title shortened at even one of them
    // would add a second entry, and a title that is never drawn would leave the list empty.
    EXPECT_EQ(depthTitles, QStringList{"/World/Field/Soil/Layers/rain"});
}

} // namespace
} // namespace sorvane
