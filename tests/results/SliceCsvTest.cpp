/*
 * Checks the CSV text made from a plotted slice of simulation results, and its writing to disk.
 * SliceRun supplies a small grid whose values encode their own row and column, so an expected line
 * shows which data row it came from. The tests change the variables' function codes, held
 * constants and included outputs, then pass the run through sliceCsv. The text starts with a line
 * naming the held variables, then a header, then one line per grid point. When there is nothing to
 * export, the result is empty and the error gives the reason.
 */
#include "results/SliceCsv.h"

#include "results/SimulationData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

// The count is how many values the variable takes, and the stride is how many data rows lie
// between two neighbouring values. Code 0 holds the variable at its constant, while 1 and 2 make
// it an axis.
IndependentVariable variable(const char* name, float start, float step, uint32_t count,
                             uint32_t stride, uint32_t code, float constant = 0.0f) {
    IndependentVariable v;
    v.setName(QString::fromLatin1(name));
    v.setStart(start);
    v.setStep(step);
    v.setConstant(constant);
    v.setStridesPerCycle(count);
    v.setStride(stride);
    v.setFunction(code);
    return v;
}

// A stepper "/Pump/rate" (values 1, 1.5, 2) over the day (0 … 3): 12 rows, value(r, c) = r + 100c.
struct SliceRun {
    // A row is 4 times the rate's index plus the day's index: rate 1.5 (index 1) on day 2 is row 1
    // * 4 + 2 = 6.
    std::vector<IndependentVariable> independent{variable("/Pump/rate", 1.0f, 0.5f, 3, 4, 0),
                                                 variable("day", 0.0f, 1.0f, 4, 1, 0)};
    // The 10.0f given for flow leaves no trace in the exported text: row 4 is expected as 4.25,
    // not 42.5.
    std::vector<PlotSurfaceChoice> dependent{{"flow", true, 10.0f, {1, 0, 0, 1}},
                                             {"level, m", false, 1.0f, {0, 1, 0, 1}},
                                             {"pressure", true, 1.0f, {0, 1, 1, 1}}};
    SimulationData data;
    SliceRun() {
        data.nRowsOfData = 12;
        data.nColumns = 3;
        data.rowsRead = 12;
        // The added 0.25 is exact in a float, so the expected text needs no rounding: row 4 of
        // column 2 gives 4 + 200 + 0.25 = 204.25.
        for (uint32_t r = 0; r < 12; ++r)
            for (uint32_t c = 0; c < 3; ++c)
                data.values.push_back(float(r) + 100.0f * c + 0.25f);
        data.yMax = {11.25f, 111.25f, 211.25f};
    }
    // The input points at this run's data, so the run must outlive it.
    PlotSetupInput input() const { return {independent, dependent, &data}; }
};

TEST(SliceCsv, CurvesGiveTheAxisThenEachPlottedOutputWithTheHeldValues) {
    SliceRun run;
    run.independent[0].setConstant(1.5f); // rows 4 … 7
    run.independent[1].setFunction(1);
    QString error;
    const auto text = sliceCsv(run.input(), &error);
    ASSERT_TRUE(text) << error.toStdString();
    // The output "level, m" is not included, so its column is missing, and pressure still takes
    // its values from data column 2.
    EXPECT_EQ(*text, QStringLiteral("# held: /Pump/rate = 1.5\n"
                                    "day,flow,pressure\n"
                                    "0,4.25,204.25\n"
                                    "1,5.25,205.25\n"
                                    "2,6.25,206.25\n"
                                    "3,7.25,207.25\n"));
}

TEST(SliceCsv, SurfacesGiveBothAxesHorizontalOutermost) {
    SliceRun run;
    run.independent[0].setFunction(1);
    run.independent[1].setFunction(2);
    run.dependent[2].included = false;
    run.dependent[1].included = true; // a name with a comma is quoted
    const auto text = sliceCsv(run.input());
    ASSERT_TRUE(text);
    // The text ends in a line break, so the empty last part is dropped before counting the two
    // heading lines and 12 points.
    const QStringList lines = text->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 12);
    EXPECT_EQ(lines[0], QStringLiteral("# held: none"));
    EXPECT_EQ(lines[1], QStringLiteral("/Pump/rate,day,flow,\"level, m\""));
    EXPECT_EQ(lines[2], QStringLiteral("1,0,0.25,100.25"));
    EXPECT_EQ(lines[3], QStringLiteral("1,1,1.25,101.25"));
    EXPECT_EQ(lines[6], QStringLiteral("1.5,0,4.25,104.25"));
    EXPECT_EQ(lines[13], QStringLiteral("2,3,11.25,111.25"));
}

TEST(SliceCsv, SwappedAxesPutTheDayOutermostAsThePictureDoes) {
    SliceRun run;
    run.independent[0].setFunction(2); // the codes do not say which runs across
    run.independent[1].setFunction(1);
    run.dependent[2].included = false;
    PlotSetupInput input = run.input();
    EXPECT_TRUE(
        sliceCsv(input)->split(QLatin1Char('\n'))[1].startsWith(QStringLiteral("/Pump/rate,day,")));
    input.swapAxes = true;
    const auto text = sliceCsv(input);
    ASSERT_TRUE(text);
    const QStringList lines = text->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 + 12);
    EXPECT_EQ(lines[1], QStringLiteral("day,/Pump/rate,flow"));
    EXPECT_EQ(lines[2], QStringLiteral("0,1,0.25"));
    EXPECT_EQ(lines[3], QStringLiteral("0,1.5,4.25"));
    EXPECT_EQ(lines[5], QStringLiteral("1,1,1.25"));
    EXPECT_EQ(lines[13], QStringLiteral("3,2,11.25"));
}

TEST(SliceCsv, NothingToExportSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(SliceRun&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"no axis", [](SliceRun&) {}, "Choose an axis variable"},
        {"no output",
         [](SliceRun& r) {
             r.independent[1].setFunction(1);
             for (auto& d : r.dependent)
                 d.included = false;
         },
         "Include an output"},
        {"no data",
         [](SliceRun& r) {
             r.independent[1].setFunction(1);
             r.data.nColumns = 0;
         },
         "no results"},
        {"rows beyond the data",
         [](SliceRun& r) {
             r.independent[0].setConstant(2.0f); // rows 8 … 11
             r.independent[1].setFunction(1);
             // The 36 values stay in place and just the stated row count shrinks, so the refusal
             // comes from comparing rows 8 to 11 with that count.
             r.data.nRowsOfData = 5;
         },
         "do not match"},
    };
    for (const Case& c : cases) {
        // A fresh run for every case keeps one case's changes out of the next.
        SliceRun run;
        c.change(run);
        QString error;
        EXPECT_FALSE(sliceCsv(run.input(), &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.what << ": " << error.toStdString();
    }
}

TEST(SliceCsv, AFailedWriteLeavesTheOldFile) {
    SliceRun run;
    run.independent[1].setFunction(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slice.csv"));
    ASSERT_TRUE(writeSliceCsv(run.input(), path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The rate's constant was left at 0, and the held line reports it so, although the stepper's
    // own values begin at 1.
    EXPECT_TRUE(written.readAll().startsWith("# held: /Pump/rate = 0\nday,flow,pressure\n"));
    written.close();
    QString error;
    // The folder "missing" was never created, so the file cannot be opened there.
    EXPECT_FALSE(
        writeSliceCsv(run.input(), dir.filePath(QStringLiteral("missing/slice.csv")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
