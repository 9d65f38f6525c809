// The plot and export commands for a paper: one cell of a gridded model or the sum of its cells,
// named wherever the numbers go, and pictures on white with a 3-D plot's numbers as text.
#include "BatchTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace sorvane {
namespace {

using test::BatchRun;
using test::describe;
using test::runBatch;

// One run of the 2 × 2 field example, shared by the tests of this binary.
class BatchPaperExport : public testing::Test {
protected:
    static void SetUpTestSuite() {
        examples_ = new test::ExampleCopy;
        const BatchRun run = runBatch({"run", document()});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
    }
    static void TearDownTestSuite() {
        delete examples_;
        examples_ = nullptr;
    }
    static QString document() { return examples_->path("field-grid.sorvane"); }
    static QString path(const QString& name) { return examples_->path(name); }
    static BatchRun plot(const QStringList& arguments) {
        QStringList all{"plot", document()};
        all << arguments;
        return runBatch(all);
    }

    static test::ExampleCopy* examples_;
};

test::ExampleCopy* BatchPaperExport::examples_ = nullptr;

// A helper program's output, or nothing when it is not installed.
std::optional<QByteArray> runTool(const QString& name, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// Pixels that are neither the background nor near it.
int pixelsUnlike(const QImage& image, const QColor& background) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - background.red()) +
                         std::abs(c.green() - background.green()) +
                         std::abs(c.blue() - background.blue()) >
                     120;
        }
    return count;
}

TEST_F(BatchPaperExport, TheSliceIsTheSumOfTheCellsOrTheCellChosenAndSaysWhich) {
    struct Case {
        QStringList cell;
        const char* comment;
        const char* firstRow; // day, available, yield, grain on day 121 with 2 mm of rain
    };
    const Case cases[] = {
        {{}, "# held: /World/Soil/rain = 2; outputs: sum of 4 cells", "121,400,14.5,6.525"},
        {{"--cell", "1,0"},
         "# held: /World/Soil/rain = 2; outputs: cell (1, 0)",
         "121,60,2.4,1.08"},
        {{"--cell", "0,1"},
         "# held: /World/Soil/rain = 2; outputs: cell (0, 1)",
         "121,120,4.8,2.16"},
    };
    for (const Case& c : cases) {
        const QString csv = path("slice.csv");
        QFile::remove(csv);
        const BatchRun run = plot(QStringList{"--axis", "day", "--csv", csv} << c.cell);
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], c.comment);
        EXPECT_EQ(lines[2], c.firstRow);
    }
    // The whole results, one cell's.
    const QString all = path("all.csv");
    const BatchRun exported = runBatch({"export", document(), "--csv", all, "--cell", "1,1"});
    ASSERT_EQ(exported.exitCode, 0) << describe(exported);
    EXPECT_TRUE(exported.out.contains("(cell (1, 1))")) << describe(exported);
    const auto rows = test::csvLines(all);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].mid(2), QStringList({"200", "6.5", "2.925"}));
    // A cell outside the grid is refused, and nothing is written.
    const QString refused = path("refused.csv");
    const BatchRun outside = plot({"--axis", "day", "--csv", refused, "--cell", "2,0"});
    EXPECT_EQ(outside.exitCode, 2) << describe(outside);
    EXPECT_TRUE(outside.err.contains("no cell (2, 0) in this model's grid of 2 × 2 cells"))
        << describe(outside);
    EXPECT_FALSE(QFile::exists(refused));
}

TEST_F(BatchPaperExport, PicturesAreBlackOrWhiteWithTextThatReadsOnThem) {
    struct Case {
        QStringList background;
        QColor corner;
    };
    for (const Case& c : {Case{{}, Qt::black}, Case{{"--background", "white"}, Qt::white},
                          Case{{"--background", "black"}, Qt::black}}) {
        const QString png = path("paper.png");
        QFile::remove(png);
        const BatchRun run =
            plot(QStringList{"--axis", "day", "--size", "400x300", "--png", png} << c.background);
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        const QImage image(png);
        EXPECT_EQ(image.pixelColor(0, 0), c.corner) << c.background.join(' ').toStdString();
        // The numbers, titles and legend stand out from it.
        EXPECT_GT(pixelsUnlike(image, c.corner), 300) << c.background.join(' ').toStdString();
    }
}

TEST_F(BatchPaperExport, SurfacesGoToPdfAndSvgOnWhiteWithTheirNumbersAsText) {
    const QString pdf = path("surfaces.pdf");
    const QString svg = path("surfaces.svg");
    // The day across (the rain comes first in the run, so it would run across unswapped).
    const BatchRun run = plot({"--axis", "day", "--axis", "rain", "--swap-axes", "--rotation", "30",
                               "--size", "640x480", "--pdf", pdf, "--svg", svg});
    ASSERT_EQ(run.exitCode, 0) << describe(run);

    const auto text = runTool("pdftotext", {pdf, "-"});
    const auto pdfPicture = runTool("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf});
    const auto svgPicture = runTool("rsvg-convert", {"--format", "png", svg});
    if (!text || !pdfPicture || !svgPicture)
        GTEST_SKIP() << "pdftotext, pdftoppm or rsvg-convert is not installed "
                        "(scripts/ensure-deps.sh installs them)";
    for (const char* number : {"130", "150", "170", "sum of 4 cells", "day", "rain"})
        EXPECT_TRUE(text->contains(number)) << number << " not in " << text->toStdString();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svgText = file.readAll();
    EXPECT_TRUE(svgText.contains("<image")) << "the surfaces as a picture";
    EXPECT_TRUE(svgText.contains(">130</text>") || svgText.contains(">130<")) << "a tick as text";
    for (const QByteArray& picture : {*pdfPicture, *svgPicture}) {
        const QImage image = QImage::fromData(picture, "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(640, 480));
        EXPECT_EQ(image.pixelColor(2, image.height() - 3), QColor(Qt::white));
        // Surfaces, axes and text drawn over the white.
        EXPECT_GT(pixelsUnlike(image, Qt::white), 2000);
    }
}

} // namespace
} // namespace sorvane
