// The numbered axes, titles and legend in the picture: where they go, that they keep off the
// data, and that they are made once per plot and size, not per frame.
#include "PlotFixtures.h"
#include "render/OffscreenPlot.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotFonts.h"
#include "render/PlotFrame2D.h"
#include "render/ViewControls.h"
#include "results/PlotAnnotation.h"
#include "support/RenderCounter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace sorvane {
namespace {

const PlotColor kRed{1.0f, 0.0f, 0.0f, 0.9f};
const PlotColor kYellow{1.0f, 1.0f, 0.0f, 0.9f};

AxisScale axis(const char* title, double low, double high, double normLow = -1.0) {
    AxisScale a;
    a.title = QString::fromUtf8(title);
    a.lastPart = lastPathPart(a.title);
    a.low = low;
    a.high = high;
    a.normLow = normLow;
    return a;
}

// The day 0 … 30 against values 0 … 12, two curves; the legend names them.
PlotAnnotation twoCurves() {
    PlotAnnotation a;
    a.present = true;
    a.horizontal = axis("day", 0, 30);
    a.value = axis("value", 0, 12);
    a.legend = {{"flow", 1.0f, kRed}, {"pressure", 10.0f, kYellow}};
    return a;
}

// Curves that pass through the corners of the data square the legend would take first: a rising
// line from the lower left to the upper right and a falling one from the upper left.
PlotInputs crossingCurves(QSize) {
    PlotInputs inputs = defaultPlotInputs();
    inputs.dimensions = 2;
    std::vector<std::pair<float, float>> points;
    for (int j = 0; j <= 30; ++j)
        points.push_back({j / 15.0f - 1.0f, j / 15.0f - 1.0f});
    for (int j = 0; j <= 30; ++j)
        points.push_back({j / 15.0f - 1.0f, 0.6f - 0.3f * (j / 15.0f)});
    inputs.data = test::curve2D(points);
    inputs.ranges = std::vector<SurfaceRange>{{0, 31}, {31, 31}};
    inputs.colors = {kRed, kYellow};
    inputs.annotation = twoCurves();
    inputs.gridShown = false;
    return inputs;
}

bool isBlack(QRgb p) {
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

TEST(AnnotatedPlot2D, TicksAndLegendAppearAndNoLabelPixelFallsOnData) {
    const QSize size(640, 420);
    const PlotInputs inputs = crossingCurves(size);
    PlotInputs bare = inputs;
    bare.decorationsShown = false;
    QString error;
    const QImage full = renderPlotImage(inputs, size, &error).convertToFormat(QImage::Format_RGB32);
    const QImage data = renderPlotImage(bare, size, &error).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(full.isNull()) << error.toStdString();
    ASSERT_FALSE(data.isNull());

    // Every pixel of a curve is as the curves alone left it: nothing was drawn over it.
    int dataPixels = 0, covered = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            if (isBlack(data.pixel(x, y)))
                continue;
            ++dataPixels;
            covered += full.pixel(x, y) != data.pixel(x, y);
        }
    EXPECT_GT(dataPixels, 500);
    EXPECT_EQ(covered, 0);

    const PlotFrame2D frame =
        layoutPlotFrame2D(size, inputs.annotation, {}, {inputs.data, *inputs.ranges});
    ASSERT_TRUE(frame.valid);
    // Round ticks, 4 to 8 an axis: 0, 5 … 30 along the day and 0, 2 … 12 up the values.
    QStringList xTexts, yTexts;
    for (const TickPlacement& t : frame.xTicks)
        xTexts << t.text;
    for (const TickPlacement& t : frame.yTicks)
        yTexts << t.text;
    EXPECT_EQ(xTexts, (QStringList{"0", "5", "10", "15", "20", "25", "30"}));
    EXPECT_EQ(yTexts, (QStringList{"0", "2", "4", "6", "8", "10", "12"}));
    // Each number shows in the picture, below the box or left of it, in the ticks' grey.
    const auto lightPixelsIn = [&](const QRectF& area) {
        int light = 0;
        const QRect r = area.toAlignedRect().intersected(full.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = full.pixel(x, y);
                light += qRed(p) > 120 && qGreen(p) > 120 && qBlue(p) > 120;
            }
        return light;
    };
    for (const TickPlacement& t : frame.xTicks)
        EXPECT_GT(lightPixelsIn(QRectF(t.pixel - 8, frame.box.bottom() + 6, 16, 16)), 3)
            << t.text.toStdString();
    for (const TickPlacement& t : frame.yTicks)
        EXPECT_GT(lightPixelsIn(QRectF(frame.box.left() - 30, t.pixel - 7, 28, 14)), 3)
            << t.text.toStdString();
    // The legend: inside the box where the curves leave room, its swatches in the curves'
    // colours and its text.
    ASSERT_FALSE(frame.legendRect.isEmpty());
    EXPECT_TRUE(frame.legendInsideBox);
    EXPECT_GT(lightPixelsIn(frame.legendRect), 20);
    int redSwatch = 0;
    const QRect legend = frame.legendRect.toAlignedRect();
    for (int y = legend.top(); y <= legend.bottom(); ++y)
        for (int x = legend.left(); x <= legend.left() + 30; ++x) {
            const QRgb p = full.pixel(x, y);
            redSwatch += qRed(p) > 200 && qGreen(p) < 40;
        }
    EXPECT_GT(redSwatch, 10);
}

TEST(AnnotatedPlot2D, WithEveryCornerTakenTheLegendGoesAboveTheBox) {
    PlotInputs inputs = crossingCurves({400, 300});
    // A zigzag over the whole square touches all four corners.
    std::vector<std::pair<float, float>> points;
    for (int j = 0; j <= 40; ++j)
        points.push_back({j / 20.0f - 1.0f, j % 2 ? 1.0f : -1.0f});
    inputs.data = test::curve2D(points);
    inputs.ranges = std::vector<SurfaceRange>{{0, 41}};
    inputs.colors = {kRed};
    inputs.annotation.legend.resize(1);
    const PlotFrame2D frame =
        layoutPlotFrame2D({400, 300}, inputs.annotation, {}, {inputs.data, *inputs.ranges});
    EXPECT_FALSE(frame.legendInsideBox);
    EXPECT_LE(frame.legendRect.bottom(), frame.box.top());
}

TEST(AnnotatedPlot2D, ALongTitleShowsItsLastPartAndTheTicksThinOut) {
    PlotAnnotation a = twoCurves();
    a.horizontal = axis("/World/Some/Very/Long/Path/To/The/Pump/Component/rate", 0, 30);
    const PlotFrame2D narrow = layoutPlotFrame2D({200, 300}, a, {}, {});
    EXPECT_EQ(narrow.xTitle, QStringLiteral("rate"));
    EXPECT_EQ(narrow.xFullTitle, a.horizontal.title);
    const PlotFrame2D wide = layoutPlotFrame2D({1400, 300}, a, {}, {});
    EXPECT_EQ(wide.xTitle, a.horizontal.title);
    // At 200 pixels the numbers would touch: fewer of them, none overlapping.
    const QFontMetricsF metrics(tickFont());
    for (size_t k = 1; k < narrow.xTicks.size(); ++k)
        EXPECT_GT(narrow.xTicks[k].pixel - narrow.xTicks[k - 1].pixel,
                  metrics.horizontalAdvance(narrow.xTicks[k].text));
}

TEST(AnnotatedPlot2D, AZoomedRangeNumbersWhatItShows) {
    const PlotAnnotation a = twoCurves();
    // The middle half of the days, the lower half of the values.
    const PlotFrame2D frame = layoutPlotFrame2D({640, 420}, a, {-0.5, 0.5, -1.0, 0.0}, {});
    ASSERT_FALSE(frame.xTicks.empty());
    EXPECT_GE(frame.xTicks.front().text.toDouble(), 7.5);
    EXPECT_LE(frame.xTicks.back().text.toDouble(), 22.5);
    EXPECT_LE(frame.yTicks.back().text.toDouble(), 6.0);
}

class AnnotatedView : public ::testing::Test {
protected:
    void SetUp() override {
        view.setRenderObserver(&counter);
        view.resize(500, 400);
        view.setViewControls(&controls);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        controls.resetCamera();
    }
    void show3D() {
        const std::vector<float> data = test::flatSurface3D(4, 0.5f);
        view.setDimensions(3);
        view.setLabels({"day", "/Field/rate"});
        view.setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                         std::vector<SurfaceRange>{{0, static_cast<uint32_t>(data.size() / 6)}});
        view.setColors({kRed});
        PlotAnnotation a = twoCurves();
        a.hasDepth = true;
        a.depth = axis("/Field/rate", 1, 3);
        a.value = axis("value", 0, 12, 0.0);
        view.setAnnotation(a);
    }
    void show2D() {
        const PlotInputs inputs = crossingCurves({});
        view.setDimensions(2);
        view.setLabels({"day"});
        view.setSurfaces(inputs.data.data(), static_cast<uint32_t>(inputs.data.size()),
                         inputs.ranges);
        view.setColors(inputs.colors);
        view.setAnnotation(inputs.annotation);
    }
    test::RenderCounter counter; // outlives the view
    OpenGLPlotView view;
    ViewControls controls{view, [] { return 360.0f; }};
};

TEST_F(AnnotatedView, NumbersAreMadeForANewPlotOrSizeNeverForACameraChange) {
    show3D();
    view.grabFramebuffer();
    const int built = counter.decorationBuilds;
    EXPECT_GE(built, 1);
    controls.setEyeZPos(6.0f);
    controls.setLightHeight(-3.0f);
    controls.setYRotation(90.0f);
    for (int i = 0; i < 3; ++i)
        view.grabFramebuffer();
    EXPECT_EQ(counter.decorationBuilds, built);
    EXPECT_EQ(counter.uploads, 1);

    show2D();
    view.grabFramebuffer();
    const int built2D = counter.decorationBuilds;
    EXPECT_GT(built2D, built);
    view.grabFramebuffer();
    EXPECT_EQ(counter.decorationBuilds, built2D);
    view.resize(520, 380);
    view.grabFramebuffer();
    EXPECT_EQ(counter.decorationBuilds, built2D + 1);
}

TEST_F(AnnotatedView, EachDimensionLooksTheSameAfterTheOther) {
    // Both renderers draw in one context: neither may leave the other a different picture.
    show2D();
    const QImage curves = view.grabFramebuffer();
    show3D();
    const QImage surfaces = view.grabFramebuffer();
    show2D();
    EXPECT_EQ(view.grabFramebuffer(), curves);
    show3D();
    EXPECT_EQ(view.grabFramebuffer(), surfaces);
    EXPECT_NE(curves, surfaces);
}

TEST_F(AnnotatedView, TheNumbersStayOnTopOfTheSurfacesFromAnyCamera) {
    show3D();
    // From below and turned, the surface lies between the eye and the axes' numbers: they are
    // still drawn.
    for (float rotation : {0.0f, 120.0f, 250.0f}) {
        controls.setYRotation(rotation);
        controls.setEyeYPos(-2.0f);
        const QImage frame = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        int light = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                light += qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150;
            }
        EXPECT_GT(light, 100) << rotation;
    }
}

// The axes' names are drawn before the surfaces, as the plain labels are: a surface between the
// eye and them covers them, while the numbers stay on top.
TEST_F(AnnotatedView, ASurfaceInFrontCoversTheAxisNames) {
    const auto titlePixels = [](const QImage& image) {
        const QImage frame = image.convertToFormat(QImage::Format_RGB32);
        int green = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                green += qGreen(p) > 150 && qRed(p) < 60 && qBlue(p) < 60;
            }
        return green;
    };
    show3D();
    PlotAnnotation a = twoCurves();
    a.hasDepth = true;
    a.depth = axis("/Field/rate", 1, 3);
    a.value = axis("", 0, 12, 0.0); // no value title: every green pixel is an axis name
    a.value.lastPart.clear();
    // A wide surface just above the axes' plane, reaching past their names' anchors.
    std::vector<float> wide = test::flatSurface3D(4, 0.02f);
    for (size_t k = 0; k < wide.size(); k += 6) {
        wide[k + 3] = wide[k + 3] * 2.0f + 0.5f;
        wide[k + 5] = wide[k + 5] * 2.0f + 0.5f;
    }
    view.setSurfaces(nullptr, 0, std::vector<SurfaceRange>{{0, 0}});
    view.setAnnotation(a);
    const int uncovered = titlePixels(view.grabFramebuffer());
    EXPECT_GT(uncovered, 20);
    view.setSurfaces(wide.data(), static_cast<uint32_t>(wide.size()),
                     std::vector<SurfaceRange>{{0, static_cast<uint32_t>(wide.size() / 6)}});
    view.setAnnotation(a);
    EXPECT_LT(titlePixels(view.grabFramebuffer()), uncovered / 10);
}

// Mouse gestures through Qt's own event delivery, to the camera and the rotation.
TEST_F(AnnotatedView, TheMouseTurnsZoomsPansAndResetsTheCamera) {
    show3D();
    QSignalSpy rotationShown(&controls, &ViewControls::rotationChanged);
    const QPoint start(200, 200);
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(260, 205), view.mapToGlobal(QPointF(260, 205)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(260, 205));
    EXPECT_FLOAT_EQ(view.yRotation(), 30.0f); // half a degree a pixel
    EXPECT_FLOAT_EQ(controls.yRotationSliderValue(), 30.0f);
    EXPECT_GE(rotationShown.count(), 1);

    const Point3 eye = view.camera().viewPos;
    const Point3 target = view.camera().viewDir;
    const auto distance = [](const Point3& a, const Point3& b) {
        return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
    };
    QWheelEvent wheel(QPointF(250, 200), view.mapToGlobal(QPointF(250, 200)), {}, QPoint(0, 240),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    const Point3 nearer = view.camera().viewPos;
    EXPECT_LT(distance(nearer, target), distance(eye, target));
    // Straight towards the target.
    EXPECT_NEAR((nearer.x - eye.x) * (target.y - eye.y) - (nearer.y - eye.y) * (target.x - eye.x),
                0.0, 1e-9);
    EXPECT_FLOAT_EQ(controls.eyeZPos(), static_cast<float>(nearer.z));

    const Point3 before = view.camera().viewPos;
    const Point3 targetBefore = view.camera().viewDir;
    QTest::mousePress(&view, Qt::RightButton, {}, start);
    QMouseEvent pan(QEvent::MouseMove, QPointF(180, 200), view.mapToGlobal(QPointF(180, 200)),
                    Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(&view, &pan);
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(180, 200));
    // A drag to the left moves eye and target to the right by the same step.
    const double dx = view.camera().viewPos.x - before.x;
    EXPECT_GT(dx, 0.0);
    EXPECT_NEAR(view.camera().viewDir.x - targetBefore.x, dx, 1e-6);

    QTest::mouseDClick(&view, Qt::LeftButton, {}, start);
    const CameraRecord standard = standardCamera();
    EXPECT_FLOAT_EQ(static_cast<float>(view.camera().viewPos.z),
                    static_cast<float>(standard.viewPos.z));
    EXPECT_FLOAT_EQ(static_cast<float>(view.camera().viewDir.x),
                    static_cast<float>(standard.viewDir.x));
}

TEST_F(AnnotatedView, In2DTheWheelAndDragShowPartOfTheRangeAndADoubleClickAllOfIt) {
    show2D();
    view.grabFramebuffer();
    const PlotFrame2D frame = view.frame2D();
    ASSERT_TRUE(frame.valid);
    const QPointF middle = frame.data.center() / view.devicePixelRatioF();
    QWheelEvent wheel(middle, view.mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    VisibleRange zoomed = view.visibleRange();
    EXPECT_LT(zoomed.xMax - zoomed.xMin, 2.0);
    EXPECT_NEAR(zoomed.xMin + zoomed.xMax, 0.0, 1e-6); // about the pointer, at the middle

    QTest::mousePress(&view, Qt::LeftButton, {}, middle.toPoint());
    const QPointF right = middle + QPointF(50, 0);
    QMouseEvent move(QEvent::MouseMove, right, view.mapToGlobal(right), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, right.toPoint());
    EXPECT_LT(view.visibleRange().xMin, zoomed.xMin); // dragged right: earlier days come in
    EXPECT_FLOAT_EQ(view.yRotation(), 0.0f);          // and nothing turned

    QTest::mouseDClick(&view, Qt::LeftButton, {}, middle.toPoint());
    EXPECT_EQ(view.visibleRange(), VisibleRange{});
}

TEST_F(AnnotatedView, HoveringACurveNamesTheNearestPointsValues) {
    show2D();
    view.grabFramebuffer();
    const PlotFrame2D frame = view.frame2D();
    // Point 15 of the rising curve: day 15, flow 6 (0 … 12 over −1 … 1).
    const QPointF at = frame.pixelOf(0.0, 0.0) / view.devicePixelRatioF() + QPointF(2, 1);
    QMouseEvent hover(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&view, &hover);
    EXPECT_EQ(view.hoverText(), QStringLiteral("day 15: flow 6"));
    const QPointF away = frame.pixelOf(0.0, -0.9) / view.devicePixelRatioF();
    QMouseEvent leave(QEvent::MouseMove, away, view.mapToGlobal(away), Qt::NoButton, Qt::NoButton,
                      {});
    QApplication::sendEvent(&view, &leave);
    EXPECT_TRUE(view.hoverText().isEmpty());
}

} // namespace
} // namespace sorvane
