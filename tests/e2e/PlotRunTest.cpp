#include "render/DependentVariableItem.h"
#include "render/IndependentVariableItem.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotPanel.h"
#include "render/PlotTabController.h"
#include "render/ViewControls.h"
#include "render/ViewControlsBar.h"
#include "results/DependentVariableList.h"
#include "support/ScriptedAlertPresenter.h"
#include "support/WindowParts.h"
#include "support/WindowedDocument.h"
#include "window/AlertService.h"
#include "window/DocumentRun.h"
#include "window/DocumentWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <netcdf.h>
#include <semaphore>

using namespace sorvane;
using sorvane::test::windowPart;

namespace {

bool spinUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Pixels whose colour is a shade of `color` (lighting and translucency change only brightness).
int pixelsOfColour(const QImage& image, const PlotColor& color) {
    const double cr = color.red, cg = color.green, cb = color.blue;
    const double cLength = std::sqrt(cr * cr + cg * cg + cb * cb);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const double r = qRed(p), g = qGreen(p), b = qBlue(p);
            const double length = std::sqrt(r * r + g * g + b * b);
            if (length < 60.0)
                continue; // background, or too dark to tell
            if ((r * cr + g * cg + b * cb) / (length * cLength) > 0.97)
                ++count;
        }
    }
    return count;
}

// The crop example, whose two steppers (rate, capacity) come before the day.
enum : int { Rate = 0, Capacity = 1, Day = 2 };

class PlotRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
        ASSERT_TRUE(
            QFile::copy(examples.filePath("crop-model.xml"), dir.filePath("crop-model.xml")));
        QFile example(examples.filePath("crop-sweep.sorvane"));
        ASSERT_TRUE(example.open(QIODevice::ReadOnly));
        QFile copy(dir.filePath("crop-sweep.sorvane"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(adjusted(example.readAll()));
        copy.close();
        document = test::WindowedDocument();
        QString error;
        ASSERT_TRUE(document->readFromFile(dir.filePath("crop-sweep.sorvane"), &error))
            << error.toStdString();
        document.makeWindow();
        document.window()->resize(1100, 800);
        document.makeWindow().showWindows();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(document.window()));
        ASSERT_NE(document.shown().plot(), nullptr);
        ASSERT_NE(document.shown().plot()->panel(), nullptr);
    }

    // The example as the test wants it.
    virtual QByteArray adjusted(const QByteArray& example) { return example; }

    PlotPanel& panel() { return *document.shown().plot()->panel(); }
    const PlotSelection& selection() { return document.shown().plot()->selection(); }
    OpenGLPlotView* view() { return panel().view(); }

    void run() {
        QAction* run = document.shown().toolbar()->actions()[0];
        ASSERT_TRUE(run->isEnabled());
        run->trigger();
        ASSERT_TRUE(spinUntil([this] {
            return !document->run().control().isRunning() &&
                   !document->run().view().isAnimating() &&
                   document->run().results().simulationData() != nullptr;
        })) << document->run().view().statusText().toStdString();
        ASSERT_TRUE(alerts.requests().isEmpty());
    }

    // The view gets its GL context, and so its vertex data, once its tab is shown.
    void showPlotTab() {
        windowPart<QTabWidget>(document.window(), "tabView")
            ->setCurrentWidget(windowPart<QWidget>(document.window(), "plotTab"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view()));
    }

    // What the user does with a variable's function chooser.
    void choose(int item, int code) {
        QComboBox* chooser = panel().independentItem(item)->functionChooser();
        chooser->setCurrentIndex(code);
        emit chooser->activated(code);
    }

    // The codes shown never put two variables on one axis, agree with the plot's choices, and
    // the value controls are usable exactly while a variable is held.
    void expectItemsConsistent() {
        const auto& variables = selection().independentVariables();
        ASSERT_EQ(panel().independentCount(), static_cast<int>(variables.size()));
        for (int a = 0; a < panel().independentCount(); ++a) {
            IndependentVariableItem* item = panel().independentItem(a);
            EXPECT_EQ(item->function(), static_cast<int>(variables[a].function())) << a;
            const bool held = item->function() == Held;
            EXPECT_EQ(item->valueSlider()->isEnabled(), held) << a;
            EXPECT_EQ(item->valueField()->isEnabled(), held) << a;
            for (int b = a + 1; b < panel().independentCount(); ++b) {
                if (item->function() != Held) {
                    EXPECT_NE(item->function(), panel().functionCode(b)) << a << " " << b;
                }
            }
        }
    }

    QImage frame() { return view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    AlertService::ScopedPresenter scoped{&alerts};
    test::WindowedDocument document;
};

TEST_F(PlotRunTest, WindowSetUpPlacesTheCameraAndTheLightRange) {
    ViewControls* controls = panel().controls();
    EXPECT_EQ(controls->lightSliderMin(), -5.0f);
    EXPECT_EQ(controls->lightSliderMax(), 20.0f);
    EXPECT_EQ(controls->eyeZPos(), 4.0f);
    EXPECT_EQ(controls->eyeYDir(), -2.0f);
    EXPECT_EQ(controls->lightHeight(), 1.0f);
    // The light slider offers the range: its middle is 7.5.
    QSlider* light = panel().controlsBar()->lightSlider();
    light->setValue((light->minimum() + light->maximum()) / 2);
    EXPECT_FLOAT_EQ(controls->lightHeight(), 7.5f);
    // One timer drives the animation: the document's.
    EXPECT_TRUE(document.shown().timer().isActive());
    EXPECT_FALSE(panel().animationTimer()->isActive());
}

TEST_F(PlotRunTest, RunThenSurfaceThenCurvesThenExport) {
    run();
    ASSERT_EQ(panel().independentCount(), 3);
    EXPECT_EQ(panel().independentItem(Day)->findChild<QLabel*>()->text(), QStringLiteral("day"));
    ASSERT_GE(panel().dependentCount(), 1);
    EXPECT_EQ(view()->ranges(), std::nullopt); // nothing chosen yet, nothing drawn
    showPlotTab();

    panel().dependentItem(0)->includeBox()->setChecked(true);
    choose(Day, AxisOne);
    EXPECT_EQ(view()->dimensions(), 2u);
    choose(Rate, AxisTwo);
    expectItemsConsistent();
    EXPECT_FALSE(panel().independentItem(Rate)->valueSlider()->isEnabled());
    EXPECT_TRUE(panel().independentItem(Capacity)->valueSlider()->isEnabled());

    // Two axes: the rate, first in the list, runs across although the day was chosen first;
    // Swap axes puts the day across.
    ASSERT_EQ(view()->dimensions(), 3u);
    ASSERT_TRUE(view()->ranges().has_value());
    ASSERT_EQ(view()->ranges()->size(), 1u);
    EXPECT_EQ(selection().setup().labels,
              (QStringList{QStringLiteral("/World/Crop/rate"), QStringLiteral("day")}));
    EXPECT_FALSE(panel().swapAxesCheckBox()->isChecked());
    panel().swapAxesCheckBox()->setChecked(true);
    EXPECT_EQ(selection().setup().labels,
              (QStringList{QStringLiteral("day"), QStringLiteral("/World/Crop/rate")}));
    EXPECT_EQ(selection().setup().annotation.horizontal.title, QStringLiteral("day"));
    const PlotColor colour = selection().dependentVariables()[0].color;
    const QImage surface = frame();
    const int surfacePixels = pixelsOfColour(surface, colour);
    EXPECT_GT(surfacePixels, surface.width() * surface.height() / 100);

    // Another held value of the capacity gives other vertex data.
    const std::vector<float> before = selection().setup().geometry.vertices;
    const int uploads = view()->uploadCount();
    panel().independentItem(Capacity)->valueSlider()->setValue(2);
    EXPECT_NE(selection().setup().geometry.vertices, before);
    EXPECT_GT(view()->uploadCount(), uploads);

    // Back to one axis: curves over the day, drawn with the camera back in its place.
    panel().controls()->setEyeXPos(3.0f);
    choose(Rate, Held);
    expectItemsConsistent();
    ASSERT_EQ(view()->dimensions(), 2u);
    EXPECT_EQ(panel().controls()->eyeXPos(), 0.0f);
    const QImage curves = frame();
    const int curvePixels = pixelsOfColour(curves, colour);
    EXPECT_GT(curvePixels, 50);
    EXPECT_LT(curvePixels, surfacePixels); // lines, not a filled surface

    // The exported file is the frame on screen.
    const QString path = dir.filePath("plot.png");
    QString error;
    ASSERT_TRUE(panel().exportPlot(path, &error)) << error.toStdString();
    const QImage exported = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(exported.size(), curves.size());
    EXPECT_TRUE(exported == frame());
}

TEST_F(PlotRunTest, ChoicesThroughThePanelNeverShareAnAxis) {
    run();
    showPlotTab();
    panel().dependentItem(0)->includeBox()->setChecked(true);
    const struct {
        int item;
        int code;
        uint32_t dimensions;
    } steps[] = {
        {Day, AxisOne, 2},   {Capacity, AxisOne, 2}, // the day goes back to held
        {Rate, AxisTwo, 3},  {Day, AxisTwo, 3},      // the rate goes back
        {Capacity, Held, 2}, {Rate, AxisOne, 3},     {Day, Held, 2},
        {Rate, Held, 0},     {Capacity, AxisTwo, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "item " << step.item << " code " << step.code);
        choose(step.item, step.code);
        EXPECT_EQ(panel().functionCode(step.item), step.code);
        expectItemsConsistent();
        if (step.dimensions == 0) {
            EXPECT_FALSE(view()->ranges().has_value());
        } else {
            EXPECT_EQ(view()->dimensions(), step.dimensions);
        }
    }
}

TEST_F(PlotRunTest, ANewRunKeepsTheChoicesByNameAndRedrawsWithThem) {
    run();
    showPlotTab();
    panel().dependentItem(0)->includeBox()->setChecked(true);
    choose(Day, AxisOne);
    ASSERT_TRUE(view()->ranges().has_value());
    const auto ranges = *view()->ranges();
    std::vector<int> codes;
    for (int i = 0; i < panel().independentCount(); ++i)
        codes.push_back(panel().functionCode(i));

    run();
    // The same variables come back with the same choices, and the plot is drawn from the new
    // results at once.
    for (int i = 0; i < panel().independentCount(); ++i)
        EXPECT_EQ(panel().functionCode(i), codes[static_cast<size_t>(i)]) << i;
    EXPECT_TRUE(panel().included(0));
    ASSERT_TRUE(view()->ranges().has_value());
    EXPECT_EQ(*view()->ranges(), ranges);
    EXPECT_GT(pixelsOfColour(frame(), selection().dependentVariables()[0].color), 50);

    // Leaving out the only plotted variable clears the plot.
    panel().dependentItem(0)->includeBox()->setChecked(false);
    EXPECT_FALSE(view()->ranges().has_value());
}

// The capacity stepper swept over a single value.
class SingleValuedStepperTest : public PlotRunTest {
protected:
    QByteArray adjusted(const QByteArray& example) override {
        QByteArray text = example;
        return text.replace("<Stop>100</Stop>", "<Stop>50</Stop>");
    }
};

TEST_F(SingleValuedStepperTest, WhyNothingIsDrawnGoesToTheStatusLine) {
    run();
    showPlotTab();
    ASSERT_EQ(selection().independentVariables()[Capacity].stridesPerCycle(), 1u);
    QStatusBar* status = document.window()->statusBar();
    panel().dependentItem(0)->includeBox()->setChecked(true);
    EXPECT_TRUE(status->currentMessage().isEmpty()); // cleared without a note: nothing is an axis
    choose(Capacity, AxisOne);
    EXPECT_FALSE(view()->ranges().has_value());
    EXPECT_EQ(status->currentMessage(),
              QStringLiteral("Nothing to plot along /World/Crop/capacity: it has a single value."));
    choose(Capacity, Held);
    choose(Day, AxisOne);
    EXPECT_TRUE(view()->ranges().has_value());
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

// A run of length 0 is one day; a report step longer than the run gives a run of no rows. Both
// finish in the window, and the plot of no rows draws nothing without failing.
class ShortRunTest : public PlotRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    QByteArray adjusted(const QByteArray& example) override {
        QByteArray text = example;
        return text.replace("<RunLength>120</RunLength>", GetParam());
    }
};

TEST_P(ShortRunTest, FinishesAndThePlotShowsWhatThereIs) {
    const bool empty = QByteArray(GetParam()).contains("ReportStep");
    run();
    EXPECT_TRUE(document->run().control().closingLine().contains(QRegularExpression(
        QStringLiteral("^Finished in \\d+\\.\\d s: %1 rows, 3 outputs$").arg(empty ? 0 : 12))))
        << document->run().control().closingLine().toStdString();
    showPlotTab();
    for (int k = 0; k < panel().dependentCount(); ++k)
        panel().dependentItem(k)->includeBox()->setChecked(true);
    // One day has a single value to plot along; the rates have several.
    choose(empty ? Day : Rate, AxisOne);
    const QImage picture = frame();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(view()->ranges().has_value(), !empty);
    if (empty) {
        EXPECT_EQ(document.window()->statusBar()->currentMessage(),
                  QStringLiteral("Nothing to plot along day: the run has no rows."));
    }
    EXPECT_TRUE(alerts.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LengthsOfRuns, ShortRunTest,
                         ::testing::Values("<RunLength>0</RunLength>",
                                           "<RunLength>1</RunLength><ReportStep>5</ReportStep>"));

// The outputs' colours go round the hue circle; distinct colours are the user's choice, and
// taking it back gives the circle's again.
TEST_F(PlotRunTest, DistinctColoursAreAChoiceBesideTheHueCircle) {
    run();
    const auto colours = [this] {
        std::vector<PlotColor> shown;
        for (const PlotSurfaceChoice& d : selection().dependentVariables())
            shown.push_back(d.color);
        return shown;
    };
    const std::vector<PlotColor> circle = colours();
    ASSERT_GE(circle.size(), 2u);
    for (size_t k = 0; k < circle.size(); ++k)
        EXPECT_EQ(circle[k],
                  colorWithDeviceHue(double(float(k) * float(1.0 / circle.size())), 1, 1, 1))
            << k;
    EXPECT_FALSE(panel().distinctColorsCheckBox()->isChecked());
    panel().dependentItem(1)->includeBox()->setChecked(true);
    panel().distinctColorsCheckBox()->setChecked(true);
    EXPECT_NE(colours(), circle);
    EXPECT_TRUE(selection().dependentVariables()[1].included); // the choices stay
    panel().distinctColorsCheckBox()->setChecked(false);
    EXPECT_EQ(colours(), circle);
}

TEST_F(PlotRunTest, TheDocumentsTimerTurnsThePlotUntilItCloses) {
    ViewControls* controls = panel().controls();
    controls->toggleAnimatedRotation();
    const float start = view()->yRotation();
    ASSERT_TRUE(spinUntil([&] { return view()->yRotation() >= start + 2.0f; }, 5000));
    document.shown().close();
    EXPECT_FALSE(document.shown().timer().isActive());
    const float closed = view()->yRotation();
    QTest::qWait(100);
    document.shown().animationTimer(); // a stray tick after closing does nothing
    EXPECT_EQ(view()->yRotation(), closed);
}

} // namespace

namespace {

// Export Data… with the NetCDF choice: the whole results of the run on show, as the library
// reads them back.
TEST_F(PlotRunTest, ExportDataWritesTheRunAsNetcdf) {
    QString error;
    EXPECT_FALSE(panel().exportNetcdf(dir.filePath("none.nc"), &error));
    EXPECT_EQ(error.toStdString(), "There are no results to export.");
    run();
    const QString path = dir.filePath("crop.nc");
    ASSERT_TRUE(panel().exportNetcdf(path, &error)) << error.toStdString();

    int file = -1;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &file), NC_NOERR);
    const SimulationData& data = *document->run().results().simulationData();
    const char* outputs[] = {"biomass", "leafArea", "intercepted"};
    for (uint32_t column = 0; column < 3; ++column) {
        int variable = -1;
        ASSERT_EQ(nc_inq_varid(file, outputs[column], &variable), NC_NOERR) << outputs[column];
        std::vector<float> values(data.nRowsOfData);
        ASSERT_EQ(nc_get_var_float(file, variable, values.data()), NC_NOERR);
        for (uint32_t row = 0; row < data.nRowsOfData; ++row)
            ASSERT_EQ(values[row], data.value(row, column)) << outputs[column] << " " << row;
    }
    std::size_t length = 0;
    ASSERT_EQ(nc_inq_attlen(file, NC_GLOBAL, "history", &length), NC_NOERR);
    std::string history(length, '\0');
    nc_get_att_text(file, NC_GLOBAL, "history", history.data());
    EXPECT_NE(history.find("Export Data"), std::string::npos) << history;
    nc_close(file);
}

// Export Data… writes on a worker thread: the window goes on meanwhile (its timers fire, a run
// starts and ends), a second export waits for the first, and a run that replaces the results
// while the file is written changes nothing in it.
TEST_F(PlotRunTest, ExportDataWritesWhileTheWindowGoesOn) {
    run();
    const std::shared_ptr<const SimulationData> first = document->run().results().simulationData();
    ASSERT_NE(first, nullptr);
    // The window's own export, held at its start until the test lets it write.
    const PlotPanel::DataExporter exporter = panel().netcdfExporter();
    ASSERT_TRUE(exporter);
    auto gate = std::make_shared<std::counting_semaphore<>>(0);
    struct Opened {
        std::shared_ptr<std::counting_semaphore<>> gate;
        ~Opened() { gate->release(); } // a failing test never leaves the write waiting
    } opened{gate};
    panel().setNetcdfExporter(
        [exporter, gate](const QString& path, QString* error) -> PlotPanel::ExportJob {
            PlotPanel::ExportJob job = exporter(path, error);
            if (!job)
                return job;
            return [job, gate](QString* error) {
                gate->acquire();
                return job(error);
            };
        });

    const QString path = dir.filePath("crop.nc");
    QString error;
    ASSERT_TRUE(panel().startDataExport(PlotPanel::DataFormat::Netcdf, path, &error))
        << error.toStdString();
    EXPECT_TRUE(panel().isExporting());
    EXPECT_FALSE(panel().exportDataButton()->isEnabled());
    EXPECT_EQ(document->statusLine().text().toStdString(), "Writing crop.nc…");
    EXPECT_FALSE(
        panel().startDataExport(PlotPanel::DataFormat::Csv, dir.filePath("slice.csv"), &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    ASSERT_TRUE(spinUntil([&] { return ticks >= 3; }));

    // Another sweep replaces the results on show before the file is written.
    QFile saved(dir.filePath("crop-sweep.sorvane"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray text = saved.readAll();
    saved.close();
    ASSERT_TRUE(text.contains("<Stop>0.2</Stop>"));
    text.replace("<Stop>0.2</Stop>", "<Stop>0.3</Stop>");
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(text);
    saved.close();
    run();
    ASSERT_NE(document->run().results().simulationData(), first);
    EXPECT_GT(document->run().results().simulationData()->nRowsOfData, first->nRowsOfData);
    EXPECT_TRUE(panel().isExporting());

    gate->release();
    ASSERT_TRUE(spinUntil([&] { return !panel().isExporting(); }));
    EXPECT_EQ(document->statusLine().text().toStdString(), "Wrote crop.nc");
    EXPECT_TRUE(panel().exportDataButton()->isEnabled());
    EXPECT_TRUE(alerts.requests().isEmpty());

    // The file is the sweep that was on show when it was asked for.
    int file = -1;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &file), NC_NOERR);
    int variable = -1;
    ASSERT_EQ(nc_inq_varid(file, "biomass", &variable), NC_NOERR);
    int dimensions = 0;
    ASSERT_EQ(nc_inq_varndims(file, variable, &dimensions), NC_NOERR);
    std::vector<int> ids(static_cast<size_t>(dimensions));
    ASSERT_EQ(nc_inq_vardimid(file, variable, ids.data()), NC_NOERR);
    std::size_t values = 1;
    for (int id : ids) {
        std::size_t length = 0;
        ASSERT_EQ(nc_inq_dimlen(file, id, &length), NC_NOERR);
        values *= length;
    }
    ASSERT_EQ(values, first->nRowsOfData);
    std::vector<float> biomass(values);
    ASSERT_EQ(nc_get_var_float(file, variable, biomass.data()), NC_NOERR);
    for (uint32_t row = 0; row < first->nRowsOfData; ++row)
        ASSERT_EQ(biomass[row], first->value(row, 0)) << row;
    nc_close(file);

    // The slice's CSV takes the same way.
    panel().dependentItem(0)->includeBox()->setChecked(true);
    choose(Day, AxisOne);
    const QString csv = dir.filePath("slice.csv");
    ASSERT_TRUE(panel().startDataExport(PlotPanel::DataFormat::Csv, csv, &error))
        << error.toStdString();
    ASSERT_TRUE(spinUntil([&] { return !panel().isExporting(); }));
    EXPECT_EQ(document->statusLine().text().toStdString(), "Wrote slice.csv");
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(QFile::exists(csv));
}

} // namespace
