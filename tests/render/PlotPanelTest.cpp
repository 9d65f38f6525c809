/*
 * Drives a shown plot panel through its own widgets and checks what comes out: signals, item
 * states, camera values, grabbed frames and exported files. The fixture gives each test a fresh
 * panel with three independent and two dependent variables, already exposed on screen, so a test
 * can change a slider or hand over a picture and read the answer at once. Tests that draw build a
 * PlotPicture from fixture data, pass it to showPlot and then look at the view, the legend or a
 * saved file.
 */
#include "render/PlotPanel.h"
#include "PlotFixtures.h"
#include "render/DependentVariableItem.h"
#include "render/IndependentVariableItem.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotLegend.h"
#include "render/ViewControls.h"
#include "render/ViewControlsBar.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace sorvane {
namespace {

// Each entry gives a name, the first value, the step, the number of values, the function code and
// the held value. So rate takes 0, 0.25, 0.5, 0.75 and 1, and depth takes 1, 3 and 5.
std::vector<IndependentVariableChoice> twoSteppersAndDay() {
    return {{"/Field/rate", 0.0f, 0.25f, 5, Held, 0.5f},
            {"/Field/depth", 1.0f, 2.0f, 3, Held, 3.0f},
            {"day", 1.0f, 1.0f, 100, Held, 51.0f}};
}

// Each entry gives a name, a colour, whether it is included and its scale. The tags in the second
// name let a test see whether the legend escapes it.
std::vector<DependentVariableChoice> twoOutputs() {
    return {{"World/Plant/flow", {1, 0, 0, 1}, false, 1.0f},
            {"World/Plant/<b>level</b>", {0, 1, 0, 1}, true, 2.0f}};
}

class PlotPanelTest : public ::testing::Test {
protected:
    // The variables are set before the panel is shown. A failed ASSERT here makes GoogleTest skip
    // the test body, so no test runs against a window that was never exposed.
    void SetUp() override {
        panel.resize(900, 600);
        panel.setVariables(twoSteppersAndDay(), twoOutputs());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    PlotPanel panel;
};

TEST_F(PlotPanelTest, HeldValueSliderSpansExactlyTheVariablesValues) {
    ASSERT_EQ(panel.independentCount(), 3);
    IndependentVariableItem* rate = panel.independentItem(0);
    // Slider positions are indices, not values: five values give positions 0 … 4, and the held 0.5
    // is 0 + 2 × 0.25, so position 2.
    EXPECT_EQ(rate->valueSlider()->minimum(), 0);
    EXPECT_EQ(rate->valueSlider()->maximum(), 4);
    EXPECT_EQ(rate->valueSlider()->value(), 2); // held at 0.5
    EXPECT_EQ(rate->valueField()->text(), "0.5");
    // The spy is created after SetUp, so signals from filling the panel are not counted.
    QSignalSpy changed(&panel, &PlotPanel::heldValueChanged);
    // Position 4 stands for 0 + 4 × 0.25 = 1. One move must give one signal and also update both
    // the stored value and the text field.
    rate->valueSlider()->setValue(4);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 0);
    EXPECT_FLOAT_EQ(changed[0][1].toFloat(), 1.0f);
    EXPECT_FLOAT_EQ(panel.heldValue(0), 1.0f);
    EXPECT_EQ(rate->valueField()->text(), "1");
    EXPECT_EQ(panel.independentItem(2)->valueSlider()->maximum(), 99);
}

TEST_F(PlotPanelTest, FunctionChoicesSignalTheirCodesAndSwitchTheValueControls) {
    QSignalSpy chosen(&panel, &PlotPanel::functionChosen);
    IndependentVariableItem* day = panel.independentItem(2);
    EXPECT_EQ(day->functionChooser()->count(), 3);
    EXPECT_EQ(day->functionChooser()->itemText(1), "Axis 1");
    EXPECT_EQ(day->functionChooser()->itemText(2), "Axis 2");
    EXPECT_TRUE(day->valueSlider()->isEnabled());
    day->functionChooser()->setCurrentIndex(AxisOne);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test sets the
    // index and then emits the signal itself. The count of one below shows that the pair is
    // reported as a single choice.
    emit day->functionChooser()->activated(AxisOne);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 2);
    EXPECT_EQ(chosen[0][1].toInt(), 1);
    // A variable on an axis has no held value to edit, so its slider and field are disabled until
    // it is held again.
    EXPECT_FALSE(day->valueSlider()->isEnabled());
    EXPECT_FALSE(day->valueField()->isEnabled());

    // The set-up rule answers by setting codes: no further signal.
    panel.setFunction(0, AxisTwo);
    panel.setFunction(2, Held);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(panel.functionCode(0), AxisTwo);
    EXPECT_FALSE(panel.independentItem(0)->valueSlider()->isEnabled());
    EXPECT_TRUE(day->valueSlider()->isEnabled());
}

TEST_F(PlotPanelTest, DependentItemsReportIncludeAndScale) {
    QSignalSpy include(&panel, &PlotPanel::includeChanged);
    QSignalSpy scale(&panel, &PlotPanel::scaleChanged);
    EXPECT_FALSE(panel.included(0));
    EXPECT_TRUE(panel.included(1));
    panel.dependentItem(0)->includeBox()->setChecked(true);
    ASSERT_EQ(include.count(), 1);
    EXPECT_EQ(include[0][0].toInt(), 0);
    EXPECT_TRUE(include[0][1].toBool());

    QLineEdit* field = panel.dependentItem(1)->scaleField();
    EXPECT_EQ(field->text(), "2");
    // The cases run in order on one field, and emitted is the running total of signals. "0.5"
    // changes the scale and signals; "abc" and "inf" are refused and the field goes back to 0.5;
    // the repeated "0.5" changes nothing; "3" brings the second signal. Reordering the rows would
    // change the expected totals.
    const struct {
        const char* typed;
        float scale;
        const char* shown;
        int emitted;
    } cases[] = {{"0.5", 0.5f, "0.5", 1},
                 {"abc", 0.5f, "0.5", 1},
                 {"0.5", 0.5f, "0.5", 1},
                 {"inf", 0.5f, "0.5", 1},
                 {"3", 3.0f, "3", 2}};
    for (const auto& c : cases) {
        // setText() does not emit editingFinished(), so the next line stands in for the user
        // leaving the field.
        field->setText(c.typed);
        emit field->editingFinished();
        EXPECT_FLOAT_EQ(panel.scale(1), c.scale) << c.typed;
        EXPECT_EQ(field->text(), c.shown) << c.typed;
        EXPECT_EQ(scale.count(), c.emitted) << c.typed;
    }
}

TEST_F(PlotPanelTest, ShowPlotDrawsAndNamesTheVariablesAndClearPlotEmptiesIt) {
    // Moves the eye off its standard distance, so that the 4 expected after showPlot can come only
    // from resetCamera.
    panel.controls()->setEyeZPos(9.0f);
    const std::vector<float> data = test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}});
    PlotPicture picture;
    picture.dimensions = 2;
    picture.data = data;
    // A range is a first vertex and a vertex count, here the two points of the curve.
    picture.ranges = {{0, 2}};
    picture.colors = {{0, 1, 0, 0.9f}};
    picture.labels = {"day"};
    picture.legendNames = {"World/Plant/<b>level</b>"};
    picture.resetCamera = true;
    panel.showPlot(picture);
    EXPECT_EQ(panel.controls()->eyeZPos(), 4.0f);
    EXPECT_EQ(panel.view()->dimensions(), 2u);
    EXPECT_EQ(panel.view()->labels().size(), 1u);
    // names() gives the name as it was handed over, while text() holds it escaped; unescaped, the
    // tags would be read as markup.
    EXPECT_EQ(panel.legend()->names(), QStringList{"World/Plant/<b>level</b>"});
    EXPECT_TRUE(panel.legend()->text().contains("&lt;b&gt;level"));
    const QImage frame = panel.view()->grabFramebuffer();
    // The point (0, 0.5) lies between the curve's ends at x = −1 and x = 0.5, so a drawn curve
    // must pass through it.
    EXPECT_GT(
        test::brightestNear(frame, test::imagePosition2D(0.0f, 0.5f, frame.size()), 1).green(),
        200);

    panel.clearPlot();
    // Clearing leaves no ranges at all, which is different from an empty list: with a list present
    // the view still draws axes and labels.
    EXPECT_FALSE(panel.view()->ranges().has_value());
    EXPECT_TRUE(panel.legend()->names().isEmpty());
    EXPECT_TRUE(test::allBlack(panel.view()->grabFramebuffer()));
}

TEST_F(PlotPanelTest, ExportWritesTheFrameAsAnOpaquePng) {
    const std::vector<float> data = test::flatSurface3D(4, 0.5f);
    PlotPicture picture;
    picture.dimensions = 3;
    picture.data = data;
    // Six floats make a vertex, a normal and a position. 4 × 4 quads of 6 vertices give 96
    // vertices from 576 floats.
    picture.ranges = {{0, static_cast<uint32_t>(data.size() / 6)}};
    picture.colors = {{1, 0, 0, 0.9f}};
    picture.labels = {"day", "/Field/rate"};
    panel.showPlot(picture);
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.png");
    QString error;
    ASSERT_TRUE(panel.exportPlot(path, &error)) << error.toStdString();
    const QImage saved(path);
    // Both pictures are brought to RGB32, so the comparison is about colours and not about how
    // each image stores its pixels.
    const QImage frame = panel.view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(saved.hasAlphaChannel());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), frame);

    // The export does not create missing folders; it fails and names the path in the error.
    EXPECT_FALSE(panel.exportPlot(dir.filePath("missing/folder/plot.png"), &error));
    EXPECT_TRUE(error.contains("missing/folder"));
}

TEST_F(PlotPanelTest, TheAnimationTurnsThePlotUntilTheTimerStops) {
    EXPECT_TRUE(panel.animationTimer()->isActive());
    // An interval under 17 ms allows about 60 steps a second.
    EXPECT_LT(panel.animationTimer()->interval(), 17);
    panel.controlsBar()->animateButton()->click();
    EXPECT_TRUE(panel.controls()->isAnimated());
    const float before = panel.view()->yRotation();
    QTest::qWait(120);
    const float turned = panel.view()->yRotation() - before;
    EXPECT_GT(turned, 0.0f);
    // The rotation advances in multiples of half a degree. 0.5 is exact in binary, so the
    // remainder can be compared with zero without a tolerance; 7 steps of 0.5, for instance, make
    // 3.5.
    EXPECT_EQ(std::fmod(turned, 0.5f), 0.0f);
    panel.stopAnimationTimer();
    EXPECT_FALSE(panel.animationTimer()->isActive());
    const float stopped = panel.view()->yRotation();
    // The animate button is still on here, so a rotation that stays put shows that the timer alone
    // drives the turning.
    QTest::qWait(50);
    EXPECT_EQ(panel.view()->yRotation(), stopped);
}

TEST_F(PlotPanelTest, ControlsShowAndDriveTheCamera) {
    ViewControlsBar* bar = panel.controlsBar();
    // The fields are indexed 0, 1, 2 for x, y, z, so index 2 is the eye's z and index 1 the
    // target's y.
    EXPECT_EQ(bar->eyeField(2)->value(), 4.0);
    EXPECT_EQ(bar->targetField(1)->value(), -2.0);
    EXPECT_EQ(bar->rotationSliderMaximum(), 360.0f);
    bar->eyeField(2)->setValue(6.5);
    EXPECT_EQ(panel.view()->camera().viewPos.z, 6.5);
    // The light slider spans −5 … 20.
    bar->lightSlider()->setValue(bar->lightSlider()->maximum());
    EXPECT_FLOAT_EQ(panel.view()->lightHeight(), 20.0f);
    bar->lightSlider()->setValue(0);
    EXPECT_FLOAT_EQ(panel.view()->lightHeight(), -5.0f);
    // One slider position is half a degree: 90 × 0.5 = 45.
    bar->rotationSlider()->setValue(90);
    EXPECT_FLOAT_EQ(panel.view()->yRotation(), 45.0f);
    // Resetting brings back the eye and the light height but leaves the rotation at 45.
    bar->resetButton()->click();
    EXPECT_EQ(bar->eyeField(2)->value(), 4.0);
    EXPECT_FLOAT_EQ(panel.view()->lightHeight(), 1.0f);
    EXPECT_FLOAT_EQ(panel.view()->yRotation(), 45.0f);
}

TEST_F(PlotPanelTest, NewVariablesReplaceTheItemsAndKeepThePlot) {
    const std::vector<float> data = test::curve2D({{-1.0f, 0.5f}, {0.5f, 0.5f}});
    PlotPicture picture;
    picture.dimensions = 2;
    picture.data = data;
    picture.ranges = {{0, 2}};
    picture.colors = {{1, 0, 0, 0.9f}};
    panel.showPlot(picture);
    // The lists replace the former ones entirely, so the empty second list removes both dependent
    // items.
    panel.setVariables({{"day", 1.0f, 1.0f, 10, Held, 5.0f}}, {});
    EXPECT_EQ(panel.independentCount(), 1);
    EXPECT_EQ(panel.dependentCount(), 0);
    // Indices past the end are answered rather than asserted on: a null item here, and Held as the
    // function code below.
    EXPECT_EQ(panel.independentItem(1), nullptr);
    EXPECT_EQ(panel.functionCode(5), Held);
    EXPECT_TRUE(panel.view()->ranges().has_value());
}

} // namespace
} // namespace sorvane

namespace sorvane {
namespace {

TEST_F(PlotPanelTest, AnEmptyViewSaysWhyAndAPlotTakesTheNoteAway) {
    EXPECT_EQ(panel.view()->emptyMessage(),
              QStringLiteral("Run the simulation to plot its results"));
    const std::vector<float> data = test::curve2D({{-1.0f, -1.0f}, {1.0f, 1.0f}});
    PlotPicture picture;
    picture.dimensions = 2;
    picture.data = data;
    picture.ranges = {{0, 2}};
    picture.colors = {{1, 0, 0, 0.9f}};
    picture.labels = {"day"};
    picture.annotation.present = true;
    picture.annotation.horizontal.title = "day";
    picture.annotation.value.title = "value";
    panel.showPlot(picture);
    EXPECT_TRUE(panel.view()->emptyMessage().isEmpty());
    // The text given to clearPlot becomes the view's note, which showPlot had emptied.
    panel.clearPlot(QStringLiteral("Choose an axis variable"));
    EXPECT_EQ(panel.view()->emptyMessage(), QStringLiteral("Choose an axis variable"));
}

TEST_F(PlotPanelTest, TheGridBoxHidesTheGridAndPngsTakeAChosenSize) {
    const std::vector<float> data = test::curve2D({{-1.0f, -1.0f}, {1.0f, 1.0f}});
    PlotPicture picture;
    picture.dimensions = 2;
    picture.data = data;
    picture.ranges = {{0, 2}};
    picture.colors = {{1, 0, 0, 0.9f}};
    picture.labels = {"day"};
    picture.annotation.present = true;
    picture.annotation.horizontal.title = "day";
    picture.annotation.horizontal.high = 30;
    picture.annotation.value.title = "value";
    picture.annotation.value.high = 12;
    panel.showPlot(picture);
    ASSERT_TRUE(panel.gridCheckBox()->isChecked());
    const QImage withGrid = panel.view()->grabFramebuffer();
    // Nothing else changes between the two grabs, so a difference between the frames comes from
    // the grid.
    panel.gridCheckBox()->setChecked(false);
    EXPECT_FALSE(panel.view()->gridShown());
    const QImage withoutGrid = panel.view()->grabFramebuffer();
    EXPECT_NE(withGrid, withoutGrid);

    QTemporaryDir dir;
    QString error;
    const QString big = dir.filePath("big.png");
    ASSERT_TRUE(panel.exportPlot(big, QSize(1600, 1200), &error)) << error.toStdString();
    EXPECT_EQ(QImage(big).size(), QSize(1600, 1200));
    // The width of 5000 is over the limit of 4096 that the error names. The refusal must not leave
    // a file behind either.
    EXPECT_FALSE(panel.exportPlot(dir.filePath("huge.png"), QSize(5000, 100), &error));
    EXPECT_TRUE(error.contains("4096"));
    EXPECT_FALSE(QFile::exists(dir.filePath("huge.png")));
    const QString svg = dir.filePath("plot.svg");
    ASSERT_TRUE(panel.exportVectorPlot(svg, &error)) << error.toStdString();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Labels have to reach the SVG as text elements rather than outlines. The next check accepts
    // the word alone inside an element or at the end of a text element; on failure the first 400
    // bytes are printed.
    EXPECT_TRUE(content.contains("<text")) << content.left(400).toStdString();
    EXPECT_TRUE(content.contains(">day<") || content.contains("day</text>"));
}

// An export larger than the view asks the owner for the plot built with the detail it can show
// and draws that; one of the view's own size draws what the view shows.
TEST_F(PlotPanelTest, AnExportLargerThanTheViewDrawsTheGeometryBuiltForItsSize) {
    const std::vector<float> shown = test::curve2D({{-1.0f, -1.0f}, {1.0f, -1.0f}});
    PlotPicture picture;
    picture.dimensions = 2;
    picture.data = shown;
    picture.ranges = {{0, 2}};
    picture.colors = {{1, 0, 0, 0.9f}};
    picture.labels = {"day"};
    panel.showPlot(picture);
    std::vector<QSize> asked;
    // Records each size asked for and answers with a curve at a different height, so the exported
    // picture tells which geometry was drawn.
    panel.setDetailedGeometry(
        [&](QSize size, std::vector<float>& data, std::vector<SurfaceRange>& ranges) {
            asked.push_back(size);
            // A curve along the top instead of the bottom.
            data = test::curve2D({{-1.0f, 0.9f}, {1.0f, 0.9f}});
            ranges = {{0, 2}};
            return true;
        });
    QTemporaryDir dir;
    QString error;
    const QString big = dir.filePath("big.png");
    ASSERT_TRUE(panel.exportPlot(big, QSize(1600, 1200), &error)) << error.toStdString();
    ASSERT_EQ(asked, std::vector<QSize>{QSize(1600, 1200)});
    const QImage image = QImage(big).convertToFormat(QImage::Format_RGB32);
    // With the 0.8 × (p + 0.1) mapping, y = 0.9 lands near row 120 of 1200, inside the top third,
    // while the shown curve at y = −1 lands near row 1032. Red counted here therefore comes from
    // the detailed geometry.
    int redNearTop = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height() / 3; ++y) {
            const QColor c = image.pixelColor(x, y);
            redNearTop += c.red() > 150 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(redNearTop, 100);
    // An export at the view's own pixel size must not ask again, so the count stays at one.
    ASSERT_TRUE(panel.exportPlot(dir.filePath("same.png"), panel.viewPixelSize(), &error));
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(PlotPanelTest, ExportDataGoesThroughTheOwnersExporter) {
    QString error;
    // Without an exporter the call fails with a message.
    EXPECT_FALSE(panel.exportData("/tmp/never.csv", &error));
    EXPECT_FALSE(error.isEmpty());
    QString asked;
    // The exporter receives the path and returns a second function that reports success. This one
    // writes nothing, so no file is made.
    panel.setDataExporter([&](const QString& path, QString*) {
        asked = path;
        return [](QString*) { return true; };
    });
    EXPECT_TRUE(panel.exportData("/tmp/slice.csv", &error));
    EXPECT_EQ(asked, QStringLiteral("/tmp/slice.csv"));
}

} // namespace
} // namespace sorvane
