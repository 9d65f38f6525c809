/*
 * Checks what the OpenGL plot view really draws by grabbing its frame and reading pixels at
 * positions computed independently by the fixtures. Most tests build a ShownView, hand data over
 * through show2D or show3D, change a control and grab again; an attached counter tells how often
 * vertices were uploaded or the projection recomputed. The buffer tests follow vertex data through
 * replacement, a change of dimensions, late showing and a move between windows. The last ones
 * compare the offscreen renderer with the view.
 */
#include "PlotFixtures.h"
#include "render/GLHeaders.h"
#include "render/OffscreenPlot.h"
#include "render/OpenGLPlotView.h"
#include "render/ViewControls.h"
#include "render/ViewMath.h"
#include "support/LogCapture.h"
#include "support/RenderCounter.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace sorvane {
namespace {

using test::brightestNear;
using test::imagePosition;
using test::imagePosition2D;

const PlotColor kRed{1.0f, 0.0f, 0.0f, 0.9f};
const PlotColor kYellow{1.0f, 1.0f, 0.0f, 0.9f};

// A plot view shown at a fixed size with the standard camera, as the window shows it.
class ShownView {
public:
    explicit ShownView(QSize size = {300, 300}) {
        // Attached before the view is shown, so the counts include the first uploads and
        // projection updates.
        view.setRenderObserver(&counter);
        view.resize(size);
        view.show();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        controls.resetCamera();
    }
    QImage frame() { return view.grabFramebuffer(); }

    test::RenderCounter counter; // outlives the view
    OpenGLPlotView view;
    // Declared after the view it refers to, so it is built later and destroyed earlier.
    ViewControls controls{view, [] { return 360.0f; }};
};

// Splits the data evenly among the colours, one curve for each, so colors must not be empty. 12
// floats with 2 colours give 12 / 3 / 2 = 2 vertices a curve and the ranges {0, 2} and {2, 2}.
void show2D(OpenGLPlotView& view, const std::vector<float>& data, std::vector<PlotColor> colors,
            const QStringList& labels = {}) {
    // Comes before setSurfaces, since a change of dimensions discards the vertices already handed
    // over.
    view.setDimensions(2);
    view.setLabels(labels);
    std::vector<SurfaceRange> ranges;
    const uint32_t perCurve = static_cast<uint32_t>(data.size() / 3 / colors.size());
    for (uint32_t k = 0; k < colors.size(); ++k)
        ranges.push_back({k * perCurve, perCurve});
    // The second argument counts floats, whereas the ranges count vertices.
    view.setSurfaces(data.data(), static_cast<uint32_t>(data.size()), ranges);
    view.setColors(std::move(colors));
}

// Draws the data as a single surface. At 6 floats a vertex, flatSurface3D(4) gives 576 / 6 = 96
// vertices.
void show3D(OpenGLPlotView& view, const std::vector<float>& data, PlotColor color,
            const QStringList& labels = {}) {
    view.setDimensions(3);
    view.setLabels(labels);
    const uint32_t vertices = static_cast<uint32_t>(data.size() / 6);
    view.setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                     std::vector<SurfaceRange>{{0, vertices}});
    view.setColors({color});
}

// The limits on the other channels matter as much as the one on red: yellow has a high red too and
// must not pass.
bool isRed(const QColor& c) {
    return c.red() > 200 && c.green() < 40 && c.blue() < 40;
}
bool isBlue(const QColor& c) {
    return c.blue() > 200 && c.red() < 40 && c.green() < 40;
}

TEST(PlotView2D, CurveInItsColourAndBlueAxes) {
    ShownView shown;
    // A transparent colour: the curve ignores alpha.
    show2D(shown.view, test::curve2D({{-1.0f, 0.5f}, {0.0f, 0.5f}, {0.5f, 0.5f}}),
           {{1.0f, 0.0f, 0.0f, 0.1f}});
    const QImage frame = shown.frame();
    const QSize size = frame.size();
    // Blended over black at alpha 0.1, red would be about 25 and fail isRed. The two positions lie
    // on the first and the second segment of the curve.
    EXPECT_TRUE(isRed(brightestNear(frame, imagePosition2D(-0.5f, 0.5f, size), 1)));
    EXPECT_TRUE(isRed(brightestNear(frame, imagePosition2D(0.25f, 0.5f, size), 1)));
    // Beyond the curve's last point and away from it: nothing.
    EXPECT_EQ(brightestNear(frame, imagePosition2D(0.8f, 0.5f, size), 2), QColor(Qt::black));
    // A wider window makes a check for black stricter, as one lit pixel among the 25 fails it. The
    // checks for a colour use radius 1, which just absorbs rounding of the position.
    EXPECT_EQ(brightestNear(frame, imagePosition2D(0.0f, -0.2f, size), 2), QColor(Qt::black));
    // The axes along x = −1 and y = −1.
    EXPECT_TRUE(isBlue(brightestNear(frame, imagePosition2D(-1.0f, 0.0f, size), 1)));
    EXPECT_TRUE(isBlue(brightestNear(frame, imagePosition2D(0.5f, -1.0f, size), 1)));
}

TEST(PlotView2D, EachCurveInItsOwnColour) {
    ShownView shown;
    show2D(shown.view, test::curve2D({{-1.0f, 0.6f}, {0.5f, 0.6f}, {-1.0f, -0.4f}, {0.5f, -0.4f}}),
           {kRed, kYellow});
    const QImage frame = shown.frame();
    EXPECT_TRUE(isRed(brightestNear(frame, imagePosition2D(0.0f, 0.6f, frame.size()), 1)));
    // Green tells the second colour from the first, since both have full red.
    const QColor yellow = brightestNear(frame, imagePosition2D(0.0f, -0.4f, frame.size()), 1);
    EXPECT_GT(yellow.red(), 200);
    EXPECT_GT(yellow.green(), 200);
}

TEST(PlotView, NoRangesDrawsNothingInEitherFrame) {
    ShownView shown;
    for (uint32_t dimensions : {2u, 3u}) {
        const std::vector<float> data = test::flatSurface3D(2, 0.5f);
        show3D(shown.view, data, kRed, {"day", "depth"});
        shown.view.setDimensions(dimensions);
        // Without ranges the pointer and the size must not be used: the pointer is null although
        // the size claims 12345 floats. The surface and labels set just before must vanish as
        // well.
        shown.view.setSurfaces(nullptr, 12345, std::nullopt);
        EXPECT_TRUE(test::allBlack(shown.frame())) << dimensions;
    }
}

TEST(PlotView, OtherDimensionsDrawNothing) {
    ShownView shown;
    show2D(shown.view, test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}}), {kRed}, {"day"});
    // The curve and the label were set up for two dimensions, and neither may appear.
    shown.view.setDimensions(0);
    EXPECT_TRUE(test::allBlack(shown.frame()));
}

TEST(PlotView, TheProjectionIsRecomputedOnlyWhenTheSizeChanges) {
    ShownView shown;
    // The 2-D frame sets its own matrices, so only the resize check can recompute the projection.
    show2D(shown.view, test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}}), {kRed});
    shown.frame();
    // Read after a first frame, so that updates belonging to showing the view are already counted.
    const int settled = shown.counter.projectionUpdates;
    shown.frame();
    // Moving the eye changes the view but not the projection, so the count must stay the same.
    shown.controls.setEyeXPos(0.5f);
    shown.frame();
    EXPECT_EQ(shown.counter.projectionUpdates, settled);

    shown.view.resize(240, 180);
    // Lets the event loop deliver the resize before the frame is grabbed.
    QTest::qWait(50);
    const QImage resized = shown.frame();
    EXPECT_EQ(shown.counter.projectionUpdates, settled + 1);
    EXPECT_EQ(shown.view.camera().viewWidth, resized.width());
    EXPECT_EQ(shown.view.camera().viewHeight, resized.height());
}

TEST(PlotView, RangesPastTheBufferAreCutWithoutGLErrors) {
    ShownView shown;
    // Created after the view is up, so that only messages from the hand-over and the drawing are
    // captured.
    test::LogCapture log;
    const std::vector<float> data = test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}});
    shown.view.setDimensions(2);
    // The buffer holds two vertices. {0, 1000} is cut down to them, {5000, 10} starts past the
    // end, and {1, 0} is empty. The first must still draw its curve.
    shown.view.setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                           std::vector<SurfaceRange>{{0, 1000}, {5000, 10}, {1, 0}});
    shown.view.setColors({kRed, kRed, kRed});
    const QImage frame = shown.frame();
    EXPECT_TRUE(isRed(brightestNear(frame, imagePosition2D(0.0f, 0.5f, frame.size()), 1)));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith("Error:")) << line.toStdString();
}

TEST(PlotView3D, FlatSurfaceShowsItsColourAndFollowsTheLight) {
    ShownView shown;
    show3D(shown.view, test::flatSurface3D(4, 0.5f), kRed);
    const CameraRecord camera = standardCamera();
    // The size given here has to match the frame that is grabbed, or the computed pixel would miss
    // the centre of the surface.
    const QPoint middle = imagePosition({0.0, 0.5, 0.0}, camera, 0.0f, {300, 300});

    shown.controls.setLightHeight(20.0f);
    const QColor fromAbove = shown.frame().pixelColor(middle);
    shown.controls.setLightHeight(-5.0f);
    const QColor fromBelow = shown.frame().pixelColor(middle);

    // Even in weak light the surface must keep its hue, with red the strongest channel.
    for (const QColor& c : {fromAbove, fromBelow}) {
        EXPECT_GT(c.red(), 0);
        EXPECT_LT(c.green(), c.red());
        EXPECT_LT(c.blue(), c.red());
    }
    EXPECT_GT(fromAbove.red(), 200);
    // From below only the ambient terms reach the upper side.
    EXPECT_LT(fromBelow.red(), fromAbove.red() / 2);
}

TEST(PlotView3D, TheSurfaceTurnsWithTheWorldRotation) {
    ShownView shown;
    // A surface covering only the half x > 0.
    std::vector<float> data = test::flatSurface3D(2, 0.2f);
    // flatSurface3D walks x in its outer loop, so the first half of the floats holds the quads
    // with x < 0: 72 of the 144 floats here.
    data.erase(data.begin(), data.begin() + data.size() / 2);
    show3D(shown.view, data, kRed);
    const QPoint right = imagePosition({0.5, 0.2, 0.0}, standardCamera(), 0.0f, {300, 300});
    const QPoint left = imagePosition({-0.5, 0.2, 0.0}, standardCamera(), 0.0f, {300, 300});
    QImage frame = shown.frame();
    EXPECT_GT(frame.pixelColor(right).red(), 100);
    EXPECT_EQ(frame.pixelColor(left).red(), 0);
    // Half a turn takes x to −x, so the lit and the black pixel must change places.
    shown.controls.setYRotation(180.0f);
    frame = shown.frame();
    EXPECT_EQ(frame.pixelColor(right).red(), 0);
    EXPECT_GT(frame.pixelColor(left).red(), 100);
}

TEST(PlotViewLabels, The2DLabelSitsBelowTheHorizontalAxis) {
    ShownView shown({600, 600});
    show2D(shown.view, test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}}), {kRed}, {"day"});
    const QImage frame = shown.frame();
    const QRect green = test::greenBounds(frame);
    ASSERT_FALSE(green.isEmpty());
    // In a 600 pixel frame the axis at y = −1 is near row 516 and the anchor at y = −1.1 near row
    // 540, about column 324. Rows grow downwards, so the label has to fit between those two rows
    // and start within 6 pixels of the anchor's column.
    const QPoint anchor = imagePosition2D(0.0f, -1.1f, frame.size());
    const int axisRow = imagePosition2D(0.0f, -1.0f, frame.size()).y();
    EXPECT_GT(green.top(), axisRow);
    EXPECT_LE(green.bottom(), anchor.y());
    EXPECT_GE(green.left(), anchor.x());
    EXPECT_LT(green.left(), anchor.x() + 6);
}

TEST(PlotViewLabels, LabelsKeepTheirSizeWhenTheCameraMoves) {
    ShownView shown;
    // Ranges with no vertices: axes and labels only.
    shown.view.setDimensions(3);
    shown.view.setLabels({"stepper"});
    // A list with an empty range still counts as a plot, unlike std::nullopt, so axes and labels
    // are drawn with no surface to hide them.
    shown.view.setSurfaces(nullptr, 0, std::vector<SurfaceRange>{{0, 0}});
    shown.view.setColors({kRed});
    const QRect near = test::greenBounds(shown.frame());
    shown.controls.setEyeZPos(7.0f);
    shown.controls.setEyeXPos(1.0f);
    const QRect far = test::greenBounds(shown.frame());
    ASSERT_FALSE(near.isEmpty());
    ASSERT_FALSE(far.isEmpty());
    // The label must move with the camera, yet its box must keep the same size even though the eye
    // went from 4 to 7.
    EXPECT_NE(near.topLeft(), far.topLeft());
    EXPECT_EQ(near.size(), far.size());
}

TEST(PlotViewBuffers, CameraLightAndRotationNeverReupload) {
    ShownView shown;
    show3D(shown.view, test::flatSurface3D(4, 0.5f), kRed, {"x", "z"});
    shown.frame();
    EXPECT_EQ(shown.counter.uploads, 1);
    shown.controls.setEyeZPos(6.0f);
    shown.controls.setEyeXDir(1.0f);
    shown.controls.setLightHeight(-3.0f);
    shown.controls.setYRotation(90.0f);
    // Switches the rotation on, so that the animationTimer() calls below have something to turn.
    shown.controls.toggleAnimatedRotation();
    for (int i = 0; i < 5; ++i) {
        shown.controls.animationTimer();
        // A frame is drawn after each step, so an upload put off until drawing would be counted
        // too.
        shown.frame();
    }
    shown.controls.resetCamera();
    shown.frame();
    EXPECT_EQ(shown.counter.uploads, 1);
}

TEST(PlotViewBuffers, ANewPlotReplacesTheOldBuffer) {
    ShownView shown;
    const std::vector<float> data = test::flatSurface3D(2, 0.5f);
    show3D(shown.view, data, kRed);
    const GLuint first = shown.view.plot().bufferName();
    show3D(shown.view, data, kRed);
    const GLuint second = shown.view.plot().bufferName();
    // No frame has been grabbed yet: once the view is shown, handing over data uploads it at once.
    EXPECT_EQ(shown.counter.uploads, 2);
    // glIsBuffer asks the current context, so the view's own context has to be current.
    shown.view.makeCurrent();
    EXPECT_TRUE(glIsBuffer(second));
    // OpenGL may give a deleted name out again. If both names are equal, the old one now denotes
    // the new buffer and cannot be checked.
    if (first != second) {
        EXPECT_FALSE(glIsBuffer(first));
    }
    // Handing over no ranges frees the buffer and sets its name back to 0.
    shown.view.setSurfaces(data.data(), 0, std::nullopt);
    EXPECT_FALSE(glIsBuffer(second));
    EXPECT_EQ(shown.view.plot().bufferName(), 0u);
}

TEST(PlotViewBuffers, AChangeOfDimensionsLetsGoOfTheOldVerticesAndKeepsTheRest) {
    ShownView shown;
    show3D(shown.view, test::flatSurface3D(2, 0.5f), kRed, {"day", "depth"});
    shown.frame();
    const GLuint surfaces = shown.view.plot().bufferName();
    ASSERT_NE(surfaces, 0u);
    // Frees the vertices and clears the ranges but keeps labels and colours, which do not depend
    // on the vertex layout.
    shown.view.setDimensions(2);
    EXPECT_EQ(shown.view.dimensions(), 2u);
    EXPECT_FALSE(shown.view.ranges());
    EXPECT_EQ(shown.view.labels().size(), 2u);
    EXPECT_EQ(shown.view.colors().size(), 1u);
    shown.view.makeCurrent();
    EXPECT_FALSE(glIsBuffer(surfaces));
    // The surfaces' vertices would read as curves: nothing is drawn until curves come.
    EXPECT_TRUE(test::allBlack(shown.frame()));
    // The black frame must not have uploaded anything, so the count is still that of the first
    // surface.
    EXPECT_EQ(shown.counter.uploads, 1);
}

TEST(PlotViewBuffers, TwoViewsKeepTheirOwnBuffers) {
    ShownView a;
    ShownView b;
    // Interleaved hand-overs: each must land in its own view's context.
    const std::vector<float> high = test::curve2D({{-1.0f, 0.6f}, {0.5f, 0.6f}});
    const std::vector<float> low = test::curve2D({{-1.0f, -0.4f}, {0.5f, -0.4f}});
    a.view.setDimensions(2);
    b.view.setDimensions(2);
    // 6 floats are the two points of one curve. Both views are handed data before either draws, so
    // an upload sent to the wrong context would put a curve at the other view's height.
    a.view.setSurfaces(high.data(), 6, std::vector<SurfaceRange>{{0, 2}});
    b.view.setSurfaces(low.data(), 6, std::vector<SurfaceRange>{{0, 2}});
    a.view.setColors({kRed});
    b.view.setColors({kYellow});
    a.view.setLabels({"a"});
    b.view.setLabels({"b"});
    const QImage frameA = a.frame();
    const QImage frameB = b.frame();
    const QSize size = frameA.size();
    EXPECT_TRUE(isRed(brightestNear(frameA, imagePosition2D(0.0f, 0.6f, size), 1)));
    // Each frame is also checked for the absence of the other view's curve.
    EXPECT_EQ(brightestNear(frameA, imagePosition2D(0.0f, -0.4f, size), 2), QColor(Qt::black));
    EXPECT_GT(brightestNear(frameB, imagePosition2D(0.0f, -0.4f, size), 1).green(), 200);
    EXPECT_EQ(brightestNear(frameB, imagePosition2D(0.0f, 0.6f, size), 2), QColor(Qt::black));
}

TEST(PlotViewBuffers, DataHandedOverBeforeTheViewIsShownIsDrawn) {
    // Declared before the view, so it is destroyed after it.
    test::RenderCounter counter;
    auto view = std::make_unique<OpenGLPlotView>();
    view->setRenderObserver(&counter);
    const std::vector<float> data = test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}});
    view->setDimensions(2);
    view->setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                      std::vector<SurfaceRange>{{0, 2}});
    view->setColors({kRed});
    view->setLabels({"day"});
    // Before the view is shown there is no context to upload to, so the data has to wait in the
    // view until then.
    EXPECT_EQ(counter.uploads, 0);
    view->resize(300, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QImage frame = view->grabFramebuffer();
    EXPECT_EQ(counter.uploads, 1);
    EXPECT_EQ(view->labels().size(), 1u);
    EXPECT_TRUE(isRed(brightestNear(frame, imagePosition2D(0.0f, 0.5f, frame.size()), 1)));
}

TEST(PlotViewBuffers, DataForOtherDimensionsHandedOverBeforeTheViewIsShownIsNotDrawn) {
    test::RenderCounter counter;
    OpenGLPlotView view;
    view.setRenderObserver(&counter);
    const std::vector<float> data = test::flatSurface3D(2, 0.5f);
    show3D(view, data, kRed, {"day", "depth"});
    // Discards the waiting surface before it was ever uploaded, so the count stays at 0 while the
    // labels remain.
    view.setDimensions(2);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(test::allBlack(view.grabFramebuffer()));
    EXPECT_EQ(counter.uploads, 0);
    EXPECT_EQ(view.labels().size(), 2u);
}

TEST(PlotViewBuffers, APlotSurvivesMovingToAnotherWindow) {
    QWidget first;
    QWidget second;
    // Owned by its parent: first to begin with, and second after setParent(), which then deletes
    // it.
    auto* view = new OpenGLPlotView(&first);
    view->resize(300, 300);
    first.resize(300, 300);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    const std::vector<float> data = test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}});
    view->setDimensions(2);
    view->setSurfaces(data.data(), 6, std::vector<SurfaceRange>{{0, 2}});
    view->setColors({kRed});
    // Draws once in the first window, so the plot has been in use there before the move.
    view->grabFramebuffer();
    // A QOpenGLWidget moved to another top-level window gets a new context, so the vertices have
    // to be put there again without a new hand-over. setParent() also hides the widget, hence the
    // show() below.
    view->setParent(&second);
    second.resize(300, 300);
    view->show();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    const QImage frame = view->grabFramebuffer();
    EXPECT_TRUE(isRed(brightestNear(frame, imagePosition2D(0.0f, 0.5f, frame.size()), 1)));
}

TEST(OffscreenPlot, DrawsTheSameFrameAsTheView) {
    ShownView shown;
    const std::vector<float> data = test::flatSurface3D(4, 0.5f);
    show3D(shown.view, data, kRed, {"day", "stepper"});
    // An angle other than zero, set again in the inputs below, shows that the offscreen path
    // applies the rotation.
    shown.controls.setYRotation(30.0f);
    const QImage onScreen = shown.frame();

    PlotInputs inputs = defaultPlotInputs();
    inputs.dimensions = 3;
    inputs.data = data;
    inputs.ranges = std::vector<SurfaceRange>{{0, static_cast<uint32_t>(data.size() / 6)}};
    inputs.colors = {kRed};
    inputs.labels = {"day", "stepper"};
    inputs.yRotation = 30.0f;
    QString error;
    // Takes the grabbed frame's size, so the two images can be compared pixel by pixel.
    const QImage offscreen = renderPlotImage(inputs, onScreen.size(), &error);
    ASSERT_FALSE(offscreen.isNull()) << error.toStdString();
    const QImage a = offscreen.convertToFormat(QImage::Format_RGB32);
    const QImage b = onScreen.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // Reports the first five differing pixels by position and value but counts each
                // one, which keeps the output short when a whole frame differs.
                if (differing < 5)
                    ADD_FAILURE() << x << "," << y << " " << std::hex << a.pixel(x, y) << " "
                                  << b.pixel(x, y);
                ++differing;
            }
    EXPECT_EQ(differing, 0);
}

TEST(OffscreenPlot, AnEmptySizeIsRefused) {
    QString error;
    // A width of 0 gives a null image and a message rather than an empty picture.
    EXPECT_TRUE(renderPlotImage(defaultPlotInputs(), {0, 10}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace sorvane
