// The plot command's pictures: the curves and surfaces where the data put them, and the very
// frame the document window's plot view shows for the same choices.
#include "BatchTestSupport.h"
#include "PlotFixtures.h"

#include "batch/BatchDocument.h"
#include "batch/BatchResults.h"
#include "batch/ConsoleAlertPresenter.h"
#include "batch/PlotRequest.h"
#include "render/OpenGLPlotView.h"
#include "render/PlotChoices.h"
#include "render/PlotFrame2D.h"
#include "render/PlotPanel.h"
#include "render/ViewControls.h"
#include "render/ViewMath.h"
#include "results/PlotSelection.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QXmlStreamReader>

namespace sorvane {
namespace {

using test::BatchRun;
using test::describe;
using test::runBatch;

// One run of the pump example, shared by the tests of this binary.
class BatchPlot : public testing::Test {
protected:
    // GoogleTest calls this once before the first test of a suite. The two parameterized suites
    // below inherit it, so each of them makes its own copy and its own run.
    static void SetUpTestSuite() {
        examples_ = new test::ExampleCopy;
        const BatchRun run = runBatch({"run", examples_->path("pump.sorvane")});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
    }
    // The pointer is cleared because the next suite in the same process uses it again.
    static void TearDownTestSuite() {
        delete examples_;
        examples_ = nullptr;
    }
    static QString document() { return examples_->path("pump.sorvane"); }
    static QString path(const QString& name) { return examples_->path(name); }

    // Runs the plot command and loads its picture.
    static QImage plot(const QStringList& choices, QSize size) {
        const QString png = path("plot.png");
        // The name is the same for each call. Without the removal, a run that wrote nothing would
        // leave the previous picture to be loaded and compared; with it, the caller gets a null
        // image.
        QFile::remove(png);
        QStringList arguments{"plot", document()};
        arguments << choices << "--size"
                  << QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) << "--png" << png;
        const BatchRun run = runBatch(arguments);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        // Pictures from the program and from the window are brought to one format, so that their
        // pixel values can be compared as plain numbers.
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    // The set-up the window works out for the same choices over the same results.
    static PlotSetup windowSetup(const PlotRequest& request) {
        // This works inside the test process on the results the suite's run left behind, and
        // starts no run itself. Failures are reported with EXPECT, since ASSERT cannot be used in
        // a function that returns a value; a document that does not open gives a default set-up.
        QString error;
        auto opened = openBatchDocument(document(), &error);
        EXPECT_TRUE(opened) << error.toStdString();
        if (!opened)
            return {};
        ConsoleAlertPresenter alerts;
        BatchResults results(*opened, alerts);
        EXPECT_TRUE(results.readExistingResults(&error)) << error.toStdString();
        PlotSelection selection;
        // The request is matched against the variables of the results just read, so reading them
        // has to come first.
        EXPECT_TRUE(selectPlot(request, results.independentVariables(),
                               results.dependentVariables(), selection, &error))
            << error.toStdString();
        return selection.setupPlotView(&results.simulationData());
    }

    static test::ExampleCopy* examples_;
};

test::ExampleCopy* BatchPlot::examples_ = nullptr;

// The limits leave room for smoothed edges: (200, 40, 40) counts as red, while (200, 60, 40) does
// not, as green must stay below 60.
bool isRed(const QColor& c) {
    return c.red() > 150 && c.green() < 60 && c.blue() < 60;
}

// The frame of the window's plot tab after it was handed this set-up, as the window hands it.
QImage windowFrame(const PlotSetup& setup, float rotation, QSize* viewSize) {
    PlotPanel panel;
    // This is the size of the whole panel, not of the picture. The view's own size is handed back
    // to the caller, who must ask the plot command for a picture of just that size.
    panel.resize(900, 640);
    panel.show();
    // The window has to be on screen before its view is sized and grabbed; until then its layout
    // and drawing may not have taken place.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.showPlot(PlotPicture::of(setup));
    panel.controls()->setYRotation(rotation);
    *viewSize = panel.view()->size();
    return panel.view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

// Counts the positions whose pixels are not identical. Pictures of different sizes give -1, so a
// caller that expects 0 fails on them as well and no pixel outside the smaller one is read.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

TEST_F(BatchPlot, TheCurveLiesWhereItsDataPutItInItsColour) {
    const QSize size(320, 240);
    const QImage image = plot({"--axis", "day", "--include", "flow"}, size);
    ASSERT_EQ(image.size(), size);
    const PlotSetup setup = windowSetup({{"day"}, {}, {"flow"}});
    ASSERT_EQ(setup.dimensions, 2u);
    const std::vector<float>& v = setup.geometry.vertices;
    // The 30 points of the curve have three floats each, 90 in all. The indices used below, up to
    // v[29 * 3 + 1], rely on this.
    ASSERT_EQ(v.size(), 30u * 3);
    // Where the picture's layout (axes with their numbers) puts the data.
    const PlotFrame2D frame = layoutPlotFrame2D(size, setup.annotation, {},
                                                {setup.geometry.vertices, setup.geometry.ranges});
    // The points include both ends of the curve, 0 and 29. Point 2, for example, has its x in v[6]
    // and its y in v[7]. The reach of 1 given to brightestNear allows for the rounding to whole
    // pixels.
    for (size_t point : {0u, 2u, 10u, 20u, 28u, 29u}) {
        const QPoint at = frame.pixelOf(v[point * 3], v[point * 3 + 1]).toPoint();
        EXPECT_TRUE(isRed(test::brightestNear(image, at, 1))) << point;
    }
    // The flow rises through the run: above the start of the curve there is no curve (the
    // faint grid may be).
    const QPoint above = frame.pixelOf(v[3], v[4] + 0.8f).toPoint();
    // The place looked at is point 1 of the curve, v[3] and v[4], raised by 0.8 in the units of
    // the geometry.
    const QColor there = test::brightestNear(image, above, 2);
    EXPECT_FALSE(isRed(there));
    // The three channels together must stay below 240: a grey of 70 gives 210 and passes as grid,
    // a grey of 90 gives 270 and fails.
    EXPECT_LT(there.red() + there.green() + there.blue(), 3 * 80);
}

TEST_F(BatchPlot, TheSurfaceLiesWhereItsDataPutIt) {
    const QSize size(400, 300);
    // The same angle is given to the command as text and to imagePosition as a number. If one is
    // changed without the other, the points are looked for in the wrong places.
    const float rotation = 20.0f;
    const QImage image =
        plot({"--axis", "day", "--axis", "rate", "--include", "flow", "--rotation", "20"}, size);
    const PlotSetup setup = windowSetup({{"day", "rate"}, {}, {"flow"}});
    ASSERT_EQ(setup.dimensions, 3u);
    // The middle of every third quad: position of its first triangle's centre.
    const std::vector<float>& v = setup.geometry.vertices;
    int reddish = 0, checked = 0;
    // A quad is two triangles of three vertices with six floats each, 36 floats. The step of 3
    // makes the second quad checked start at v[108].
    for (size_t quad = 0; quad * 36 < v.size(); quad += 3) {
        // The position takes the last three of a vertex's six floats. The x values of the first
        // triangle are therefore t[3], t[9] and t[15], and their mean is the x of its centre.
        const float* t = &v[quad * 36];
        const Point3 centre{(t[3] + t[9] + t[15]) / 3.0, (t[4] + t[10] + t[16]) / 3.0,
                            (t[5] + t[11] + t[17]) / 3.0};
        const QColor c(image.pixel(test::imagePosition(centre, standardCamera(), rotation, size)));
        ++checked;
        // Red is judged against the other channels and not by isRed, whose floor of 150 would turn
        // down the darker parts of the surface. A pixel of (90, 40, 40) counts, as 90 is more than
        // 80; (25, 0, 0) is too dark.
        reddish += c.red() > 2 * std::max(c.green(), c.blue()) && c.red() > 30;
    }
    // The tick numbers are drawn over the surface, so that no camera hides them: a few quads lie
    // under them.
    EXPECT_GE(reddish, checked * 85 / 100) << reddish << " of " << checked;
    // The share above would also hold with no quad checked, as 0 is at least 0, so a minimum
    // number is asked for. With 20 quads checked, 17 would have to be red.
    EXPECT_GE(checked, 15);
    // Far below the surface, nothing.
    const QPoint below = test::imagePosition({0.0, -2.5, 0.0}, standardCamera(), rotation, size);
    EXPECT_EQ(test::brightestNear(image, below, 2), QColor(Qt::black));
}

// A case states the same choices twice: request goes to windowSetup, arguments go to the plot
// command. The two must be kept in step by hand, and rotation must equal the --rotation in
// arguments, or be 0 where there is none.
struct WindowCase {
    const char* what;
    PlotRequest request;
    QStringList arguments;
    float rotation;
};

// Adds the cases to the shared fixture, which gives the tests its run, document(), plot() and
// windowSetup().
class BatchPlotAsTheWindow : public BatchPlot, public testing::WithParamInterface<WindowCase> {};

TEST_P(BatchPlotAsTheWindow, IsTheWindowsFramebuffer) {
    const WindowCase& c = GetParam();
    const PlotSetup setup = windowSetup(c.request);
    // A set-up with nothing to draw would make the comparison worthless, so the test ends here and
    // prints the set-up's note.
    ASSERT_FALSE(setup.clearPlot) << setup.note.toStdString();
    QSize viewSize;
    // The window comes first because the size of its view decides the size asked of the command.
    const QImage onScreen = windowFrame(setup, c.rotation, &viewSize);
    const QImage image = plot(c.arguments, viewSize);
    ASSERT_FALSE(image.isNull());
    // No tolerance is given: a single different pixel fails the case, and so does the -1 for
    // different sizes.
    EXPECT_EQ(differingPixels(image, onScreen), 0) << viewSize.width() << "x" << viewSize.height();
}

// An empty list of outputs in the request stands beside arguments without --include, and the
// fourth member, true, beside --swap-axes. The last argument turns what into part of the test's
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Choices, BatchPlotAsTheWindow,
    testing::Values(WindowCase{"CurvesOfEveryOutput",
                               {{"day"}, {"rate=2"}, {}},
                               {"--axis", "day", "--hold", "rate=2"},
                               0.0f},
                    WindowCase{"ScaledCurveOverTheStepper",
                               {{"rate"}, {"day=12"}, {"pressure:0.5"}},
                               {"--axis", "rate", "--hold", "day=12", "--include", "pressure:0.5"},
                               0.0f},
                    WindowCase{"TurnedSurfaces",
                               {{"rate", "day"}, {}, {}},
                               {"--axis", "rate", "--axis", "day", "--rotation", "35"},
                               35.0f},
                    WindowCase{"SwappedSurfaces",
                               {{"day", "rate"}, {}, {}, true},
                               {"--axis", "day", "--axis", "rate", "--swap-axes"},
                               0.0f}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.what); });

// The message is a piece of the expected error text, not the whole of it. In what follows --size,
// --rotation, --background and --cell mistakes end with 2, as does having no file to write;
// unknown names, values out of range, a missing axis and files that cannot be written end with 1.
struct PlotErrorCase {
    const char* what;
    QStringList arguments;
    int exitCode;
    const char* message;
};

class BatchPlotErrors : public BatchPlot, public testing::WithParamInterface<PlotErrorCase> {};

TEST_P(BatchPlotErrors, AreClearAndWriteNothing) {
    const QString png = path("refused.png");
    QStringList arguments{"plot", document()};
    // The table is built before the suite's set-up has made the example copy, so it cannot hold
    // the document's path. The word @document stands in its place and is replaced here.
    for (const QString& argument : GetParam().arguments)
        arguments << (argument == "@document" ? document() : argument);
    // Cases that bring their own --png keep it, among them the one with an empty name; the others
    // get a file that must not appear.
    if (!arguments.contains("--png"))
        arguments << "--png" << png;
    const BatchRun run = runBatch(arguments);
    EXPECT_FALSE(run.crashed) << describe(run);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << describe(run);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().message))) << describe(run);
    // For the case that aims --csv at the document, this also shows that the picture is not
    // written before the other destination is refused.
    EXPECT_FALSE(QFile::exists(png));
}

// The names made by the last argument follow the same rule as in the table above. A new case needs
// --axis among its arguments unless the missing axis is what it is about.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchPlotErrors,
    testing::Values(
        PlotErrorCase{
            "UnknownAxis", {"--axis", "time"}, 1, "unknown independent variable \"time\""},
        PlotErrorCase{"UnknownOutput",
                      {"--axis", "day", "--include", "speed"},
                      1,
                      "unknown dependent variable \"speed\""},
        PlotErrorCase{"HeldOutsideRange",
                      {"--axis", "day", "--hold", "rate=7"},
                      1,
                      "the value 7 lies outside the range of /World/Pump/rate (1 to 3)"},
        PlotErrorCase{"DayOutsideRange",
                      {"--axis", "rate", "--hold", "day=0"},
                      1,
                      "outside the range of day"},
        PlotErrorCase{"NoAxis", {}, 1, "no --axis given"},
        PlotErrorCase{"BadSize", {"--axis", "day", "--size", "big"}, 2, "--size \"big\""},
        PlotErrorCase{
            "BadRotation", {"--axis", "day", "--rotation", "left"}, 2, "--rotation \"left\""},
        PlotErrorCase{"NoPng",
                      {"--axis", "day", "--png", ""},
                      2,
                      "give at least one of --png, --svg, --pdf or --csv FILE"},
        PlotErrorCase{"UnknownBackground",
                      {"--axis", "day", "--background", "grey"},
                      2,
                      "--background \"grey\" is neither white nor black"},
        PlotErrorCase{
            "CellNotAPair", {"--axis", "day", "--cell", "1"}, 2, "is not two whole numbers"},
        PlotErrorCase{"CellOfASingleCellModel",
                      {"--axis", "day", "--cell", "0,0"},
                      2,
                      "this model has a single cell"},
        PlotErrorCase{"UnwritablePng",
                      {"--axis", "day", "--png", "/nonexistent/dir/p.png"},
                      1,
                      "the image could not be written"},
        PlotErrorCase{"CsvOntoTheDocument",
                      {"--axis", "day", "--csv", "@document"},
                      1,
                      ": it is the simulation document itself"},
        PlotErrorCase{
            "PngIntoADirectory", {"--axis", "day", "--png", "/"}, 1, "it is a directory"}),
    [](const testing::TestParamInfo<PlotErrorCase>& info) { return std::string(info.param.what); });

// The text of every <text> element of an SVG file, in document order.
QStringList svgTexts(const QString& path, int* paths) {
    QFile file(path);
    // A file that does not open is reported here without ending the function; the reader then has
    // nothing to read and the list comes back empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QStringList texts;
    *paths = 0;
    // The loop also ends at malformed XML, because atEnd is true after an error. The check after
    // the loop tells that apart from a file read to its end.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Reading the element's text moves the reader on to its closing tag, so text in nested
        // elements joins the one entry and does not make another.
        if (xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (xml.name() == QLatin1String("path"))
            ++*paths;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

TEST_F(BatchPlot, SvgHoldsTheNumbersTitlesAndLegendAsTextAndTheCurvesAsPaths) {
    const QString svg = path("curves.svg");
    const BatchRun run = runBatch({"plot", document(), "--axis", "day", "--include", "flow",
                                   "--include", "pressure:10", "--size", "640x480", "--svg", svg});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    int paths = 0;
    const QStringList texts = svgTexts(svg, &paths);
    // The expected tick texts are worked out from the same choices and the same 640 × 480 size as
    // the command was given. Another size could lead to other ticks.
    const PlotSetup setup =
        windowSetup({{"day"}, {}, {QStringLiteral("flow"), QStringLiteral("pressure:10")}});
    const PlotFrame2D frame = layoutPlotFrame2D(QSize(640, 480), setup.annotation, {},
                                                {setup.geometry.vertices, setup.geometry.ranges});
    // Without these minimums the loop below would pass on a frame that has no ticks.
    ASSERT_GE(frame.xTicks.size(), 4u);
    ASSERT_GE(frame.yTicks.size(), 4u);
    for (const auto* ticks : {&frame.xTicks, &frame.yTicks})
        for (const TickPlacement& t : *ticks)
            EXPECT_TRUE(texts.contains(t.text)) << t.text.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("day")));
    EXPECT_TRUE(texts.contains(QStringLiteral("value")));
    EXPECT_TRUE(texts.contains(QStringLiteral("flow")));
    // The factor given as pressure:10 shows up in the legend, so a reader of the picture can tell
    // that the curve is scaled.
    EXPECT_TRUE(texts.contains(QStringLiteral("pressure × 10")));
    // Two curves, besides the paths of the axes, ticks and grid.
    EXPECT_GE(paths, 2);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Each curve is one path of many points in its colour.
    for (const PlotColor& c : setup.colors) {
        // name() gives the form #rrggbb in lower case, #ff0000 for pure red, and the file is
        // searched for just that spelling.
        const QString colour = QColor::fromRgbF(c.red, c.green, c.blue).name();
        EXPECT_TRUE(content.contains(colour.toLatin1())) << colour.toStdString();
    }
}

TEST_F(BatchPlot, PdfAndCsvComeFromTheSameChoices) {
    const QString pdf = path("curves.pdf");
    const QString csv = path("curves.csv");
    const BatchRun run = runBatch({"plot", document(), "--axis", "day", "--hold", "rate=2",
                                   "--include", "flow", "--pdf", pdf, "--csv", csv});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes; nothing further of its content is looked at here.
    EXPECT_TRUE(pdfFile.read(5) == "%PDF-");
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csvFile.readAll()).split('\n', Qt::SkipEmptyParts);
    // One comment line, one line of column names and 30 rows make 32. Skipping empty parts drops
    // the piece after the last newline, which would otherwise count as a line.
    ASSERT_EQ(lines.size(), 2 + 30);
    EXPECT_EQ(lines[0], QStringLiteral("# held: /World/Pump/rate = 2"));
    EXPECT_EQ(lines[1], QStringLiteral("day,World/Pump/flow"));
    // The first row may be numbered 1 or 0; the comma keeps 10 or 1.5 from passing as 1.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1,")) || lines[2].startsWith("0,"))
        << lines[2].toStdString();
}

TEST_F(BatchPlot, TheRunsOrderSaysWhichAxisRunsAcrossUnlessSwapped) {
    struct Case {
        QStringList arguments;
        QString what;
        QString header;
    };
    const QString rate = QStringLiteral("/World/Pump/rate");
    // Each case gives the expected wording of the tool's message and the start of the column
    // names, which must agree on the order of the axes.
    const Case cases[] = {
        // The stepper comes before the day in the run, whichever --axis is named first.
        {{"--axis", "day", "--axis", "rate"}, rate + " × day", rate + ",day,"},
        {{"--axis", "rate", "--axis", "day"}, rate + " × day", rate + ",day,"},
        {{"--axis", "day", "--axis", "rate", "--swap-axes"}, "day × " + rate, "day," + rate + ","},
        {{"--axis", "day", "--swap-axes"}, "day", "day,"}, // one axis: nothing to swap
    };
    for (const Case& c : cases) {
        const QString csv = path("slice.csv");
        const BatchRun run = runBatch(QStringList{"plot", document()} + c.arguments +
                                      QStringList{"--include", "flow", "--csv", csv});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_TRUE(run.out.contains("Wrote the slice of " + c.what + " to "))
            << run.out.toStdString();
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        ASSERT_GE(lines.size(), 2);
        // The column names are looked for in the second line, after the comment line, also when
        // both axes are in use. The comma at the end of each expected header makes sure that a
        // whole column name is matched.
        EXPECT_TRUE(lines[1].startsWith(c.header)) << lines[1].toStdString();
    }
}

TEST_F(BatchPlot, ResultsOfAnotherDocumentAreRefused) {
    // This puts a finished run of a different document into the same folder, so that there is one
    // that could be mistaken for the copy's own.
    const BatchRun other = runBatch({"run", path("crop-sweep.sorvane")});
    ASSERT_EQ(other.exitCode, 0) << describe(other);
    // A copy of the pump document that has not run: the crop's run is not taken for its own.
    QFile::remove(path("pump-copy.sorvane"));
    // QFile::copy does not replace an existing file, hence the removal before it. The copy has the
    // same bytes as the pump document, which has been run, so equal content alone must not make
    // those results its own.
    ASSERT_TRUE(QFile::copy(document(), path("pump-copy.sorvane")));
    const BatchRun run =
        runBatch({"plot", path("pump-copy.sorvane"), "--axis", "day", "--png", path("other.png")});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("run the document first")) << describe(run);
    EXPECT_FALSE(QFile::exists(path("other.png")));
}

} // namespace
} // namespace sorvane
