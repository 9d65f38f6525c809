// The delay, random, file and weather classes run by the real engine.
#include "EngineTestSupport.h"
#include "engine/DataFile.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

namespace sorvane::test {
namespace {

// A pulse of 100 on the first step flows into a delay of 5 stages and 10 days.
ModelText pulseThroughDelay(const QString& loss) {
    // The inflow is a rate, so the pulse is 100 / dt for one step: at 24 steps a day that is 2400
    // a day for 1/24 day, which makes 100. Comparing t with dt / 2 rather than with 0 picks the
    // first step without relying on exact equality. `loss` is passed as text and becomes the value
    // of the delay's loss input.
    ModelText model;
    model
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("p"), QStringLiteral("Pulse"), {},
                   {{{QStringLiteral("name"), QStringLiteral("amount")},
                     {QStringLiteral("expression"), QStringLiteral("t < dt / 2 ? 100 / dt : 0")}}})
        .component(QStringLiteral("QXTVDD"), QStringLiteral("d"), QStringLiteral("Stage"),
                   {{QStringLiteral("inflow"), QString()},
                    {QStringLiteral("delay"), QStringLiteral("10")},
                    {QStringLiteral("loss"), loss}},
                   {recorded(QStringLiteral("outflow")), recorded(QStringLiteral("content"))},
                   {{QStringLiteral("k"), QStringLiteral("5")}})
        .wire(QStringLiteral("d.inflow"), QStringLiteral("p.amount"));
    return model;
}

TEST(DelayClass, APulseRunThroughTheEngineLeavesWholeAfterDelDays) {
    EngineScratch scratch;
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("24");
    sim.reportStep = QStringLiteral("1");
    sim.runLength = QStringLiteral("150");
    const TarnelRun run = scratch.run(pulseThroughDelay(QStringLiteral("0")), sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    // A header and one row for each of the 150 * 24 = 3600 steps. The sums below weight every row
    // by one dt, so they hold only while each step is reported.
    ASSERT_EQ(lines.size(), 1u + 150 * 24);
    EXPECT_EQ(lines[0], (QStringList{"row", "day", "outflow", "content"}));
    const double dt = 1.0 / 24;
    double total = 0, moment = 0;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        const double outflow = field(lines[r], 2);
        total += outflow * dt;
        // Row r belongs to step r - 1, which starts at (r - 1) * dt. Weighting each amount let out
        // by that time and dividing by the total gives the mean time of leaving, which must be the
        // 10 days of the delay although the stages spread the pulse out.
        moment += double(r - 1) * dt * outflow * dt;
    }
    EXPECT_NEAR(total, 100.0, 1e-3);
    EXPECT_NEAR(moment / total, 10.0, 1e-3);
    EXPECT_EQ(field(lines[1], 3), 0.0f); // the step's outputs show the state it starts from
    EXPECT_FLOAT_EQ(field(lines[2], 3), 100.0f);
}

TEST(DelayClass, ContentOutflowAndLossAddUpToTheInflow) {
    EngineScratch scratch;
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("24");
    sim.runLength = QStringLiteral("40");
    const double mu = 0.1;
    const TarnelRun run = scratch.run(pulseThroughDelay(QString::number(mu)), sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    // One substep a step: each step loses μ·dt of the content it starts from, and lets out
    // outflow·dt, so what is left plus what left makes up the pulse at every row.
    const double dt = 1.0 / 24;
    // Running totals of what has flowed out and what has been lost before the row being checked.
    double out = 0, lost = 0;
    // Row 1 shows the empty delay before the pulse has entered, so the balance starts at row 2.
    // There the totals take in row 1, which adds no loss because its content is 0, and the content
    // is the whole 100.
    for (std::size_t r = 2; r < lines.size(); ++r) {
        out += field(lines[r - 1], 2) * dt;
        lost += mu * field(lines[r - 1], 3) * dt;
        ASSERT_NEAR(field(lines[r], 3) + out + lost, 100.0, 1e-3) << r;
    }
    // The balance would also hold if the pulse simply stayed in the delay. These bounds make sure
    // that a good part of it went each way.
    EXPECT_GT(lost, 30.0);
    EXPECT_GT(out, 10.0);
}

TEST(DelayClass, ADelayOfZeroOrBelowIsAnErrorNamingTheComponent) {
    for (const char* del : {"0", "-2"}) {
        EngineScratch scratch;
        ModelText model = pulseThroughDelay(QStringLiteral("0"));
        SimulationText sim;
        // Overrides the model's delay of 10 for the run at { 0, 0 }, so the bad value reaches the
        // engine through the simulation document and not through the model.
        sim.initialization(QStringLiteral("/World/Stage/delay"), QStringLiteral("{ 0, 0 }"), del);
        const TarnelRun run = scratch.run(model, sim);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.errorLines()[0].contains("/World/Stage")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(resultsPath()));
    }
}

// Columns count from 1 and the day is column 1, so rain is column 2 and sun column 3. The tests
// pass both a bare file name and the full path that the scratch folder returns.
ModelText fileModel(const QString& path) {
    ModelText model;
    model.component(QStringLiteral("QXFILE"), QStringLiteral("f"), QStringLiteral("Series"), {},
                    {recorded(QStringLiteral("rain"), {{QStringLiteral("column"), "2"}}),
                     recorded(QStringLiteral("sun"), {{QStringLiteral("column"), "3"}})},
                    {{QStringLiteral("path"), path}});
    return model;
}

TEST(FileClass, EachLineHoldsThroughItsDayAndColumnsPickTheOutputs) {
    EngineScratch scratch;
    scratch.write(QStringLiteral("series.txt"),
                  QStringLiteral("# day rain sun\n1 0.5 7\n2 0 9.25\n3 12 1\n"));
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("4");
    sim.runLength = QStringLiteral("3");
    sim.reportStep = QStringLiteral("2");
    const TarnelRun run = scratch.run(fileModel(QStringLiteral("series.txt")), sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    // 3 days of 4 steps make 12 steps; reporting every second one gives 6 rows, and the header
    // makes 7. Rows 0 and 1 are steps 0 and 2, both in the first day, so each line of the file is
    // expected twice. The line starting with # must not count as a day.
    ASSERT_EQ(lines.size(), 7u);
    const float rain[] = {0.5f, 0.5f, 0, 0, 12, 12};
    const float sun[] = {7, 7, 9.25f, 9.25f, 1, 1};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(field(lines[std::size_t(r) + 1], 2), rain[r]) << r;
        EXPECT_EQ(field(lines[std::size_t(r) + 1], 3), sun[r]) << r;
    }
}

TEST(FileClass, RunningOutOfLinesNamesTheFileAndTheDay) {
    EngineScratch scratch;
    const QString path =
        scratch.write(QStringLiteral("short.txt"), QStringLiteral("1 0.5 7\n2 0 9\n"));
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("2");
    sim.runLength = QStringLiteral("5");
    const TarnelRun run = scratch.run(fileModel(path), sim);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
    const QString line = run.errorLines()[0];
    EXPECT_TRUE(line.contains(path)) << line.toStdString();
    // The file covers two of the five days asked for, so day 3 is the first without a line. The
    // run has already taken steps by then, and still no results file may remain.
    EXPECT_TRUE(line.contains("day 3")) << line.toStdString();
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

TEST(FileClass, AnOutputWithoutAColumnOrAMissingFileIsNamed) {
    EngineScratch scratch;
    ModelText noColumn;
    noColumn.component(QStringLiteral("QXFILE"), QStringLiteral("f"), QStringLiteral("Series"), {},
                       {recorded(QStringLiteral("rain"))},
                       {{QStringLiteral("path"), QStringLiteral("x.txt")}});
    // The file has to exist here, so that the output without a column is the only thing to report.
    scratch.write(QStringLiteral("x.txt"), QStringLiteral("1\n"));
    TarnelRun run = scratch.run(noColumn, SimulationText{});
    ASSERT_EQ(run.errorLines().size(), 1);
    EXPECT_TRUE(run.errorLines()[0].contains("/World/Series/rain")) << run.err.toStdString();
    EXPECT_TRUE(run.errorLines()[0].contains("column")) << run.err.toStdString();

    run = scratch.run(fileModel(QStringLiteral("absent.txt")), SimulationText{});
    ASSERT_EQ(run.errorLines().size(), 1);
    EXPECT_TRUE(run.errorLines()[0].contains("absent.txt")) << run.err.toStdString();
    EXPECT_TRUE(run.errorLines()[0].contains("/World/Series")) << run.err.toStdString();
}

// Each output picks its quantity by varid, not by its name or its place in the list. The
// thresholds 12 and 33 enter only into the degree days, and the expected values in the tests below
// depend on them.
ModelText weatherModel(const QString& path) {
    ModelText model;
    model.component(QStringLiteral("QXWEATHER"), QStringLiteral("w"), QStringLiteral("Weather"), {},
                    {recorded(QStringLiteral("tmin"), {{QStringLiteral("varid"), "1"}}),
                     recorded(QStringLiteral("tmax"), {{QStringLiteral("varid"), "2"}}),
                     recorded(QStringLiteral("tavg"), {{QStringLiteral("varid"), "3"}}),
                     recorded(QStringLiteral("degreeDays"), {{QStringLiteral("varid"), "4"}})},
                    {{QStringLiteral("path"), path},
                     {QStringLiteral("lowerThreshold"), QStringLiteral("12")},
                     {QStringLiteral("upperThreshold"), QStringLiteral("33")}});
    return model;
}

// A data path that names no regular file, or one too large to read, is refused before anything
// is read from it: a FIFO would block the engine and /dev/zero would never end.
TEST(DataFilePaths, OnlyRegularFilesOfBoundedSizeAreRead) {
    EngineScratch scratch;
    const QString fifo = scratch.path(QStringLiteral("fifo"));
    // Nothing ever opens this FIFO for writing, so an engine that opened it for reading in the
    // ordinary way would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = scratch.path(QStringLiteral("huge.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        ASSERT_TRUE(file.resize(qint64(DataFile::maxBytes) + 1)); // sparse: costs no space
    }
    struct Case {
        const char* what;
        QString path;
        // A part of the error message that tells which check refused the path.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"FIFO", fifo, "not a regular file"},
        {"device", QStringLiteral("/dev/zero"), "not a regular file"},
        {"folder", scratch.path(QString()), "not a regular file"},
        {"too large", huge, "more than"},
    };
    for (const Case& c : cases) {
        // Both classes that read a data file must refuse each path, so the four cases make eight
        // runs.
        for (const ModelText& model : {fileModel(c.path), weatherModel(c.path)}) {
            const TarnelRun run = scratch.run(model, SimulationText{});
            EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err.toStdString();
            ASSERT_EQ(run.errorLines().size(), 1) << c.what << ": " << run.err.toStdString();
            EXPECT_TRUE(run.errorLines()[0].contains(c.reason)) << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(resultsPath())) << c.what;
        }
    }
}

TEST(WeatherClass, GivesTheDaysTemperaturesAndDegreeDaysFromTheLineOfItsDay) {
    EngineScratch scratch;
    // The file starts on 31 March (day 90); the run on 1 April (day 91).
    scratch.write(QStringLiteral("weather.txt"),
                  QStringLiteral("90 0 1\n91 7 14\n92 13 40\n93 7 40\n"));
    SimulationText sim;
    sim.startDay = QStringLiteral("2001-04-01 00:00:00 +0000");
    sim.stepsPerDay = QStringLiteral("2");
    sim.runLength = QStringLiteral("3");
    const TarnelRun run = scratch.run(weatherModel(QStringLiteral("weather.txt")), sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], (QStringList{"row", "day", "tmin", "tmax", "tavg", "degreeDays"}));
    struct Day {
        float tmin, tmax, tavg, dd;
    };
    // The averages are plain midpoints, such as (7 + 14) / 2 = 10.5. The degree days agree with a
    // sine curve between the day's minimum and maximum, counted above 12 and cut off at 33. For 13
    // and 40 the curve never falls below 12, so the mean gives 26.5 - 12 = 14.5, and the part
    // above 33 takes away about 1.56, leaving 12.94.
    const Day days[] = {{7, 14, 10.5f, 0.47f}, {13, 40, 26.5f, 12.94f}, {7, 40, 23.5f, 10.94f}};
    for (int r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        // Two steps a day, so rows 0 and 1 share the first entry, 2 and 3 the second, and 4 and 5
        // the third.
        const Day& d = days[r / 2];
        const QStringList& line = lines[std::size_t(r) + 1];
        EXPECT_EQ(field(line, 2), d.tmin);
        EXPECT_EQ(field(line, 3), d.tmax);
        EXPECT_EQ(field(line, 4), d.tavg);
        // The expected degree days are rounded to two decimals, hence a tolerance of half the last
        // place.
        EXPECT_NEAR(field(line, 5), d.dd, 0.005);
    }
}

// A day's record is held through the day's last step and no further, however the steps fall on
// the days: every step reads the record of the day it is in (the day a hair past its time, so
// that rounding never takes a step back to the day before).
TEST(WeatherClass, EveryStepReadsTheRecordOfItsOwnDay) {
    // Runs start at the first hour of their start day, whatever its time.
    struct Case {
        const char* stepsPerDay;
        const char* start;
    };
    const Case cases[] = {
        {"1", "2001-04-01 00:00:00 +0000"},  {"3", "2001-04-01 00:00:00 +0000"},
        {"7", "2001-04-01 12:00:00 +0000"},  {"10", "2001-04-01 00:00:00 +0000"},
        {"24", "2001-04-01 06:00:00 +0000"}, {"48", "2001-04-01 00:00:00 +0000"},
    };
    const double firstDay = 91;
    // One distinct minimum for each of the days 90 to 95. The run covers days 91 to 93, so records
    // lie on both sides of it, and a step that reads a neighbouring day gets a wrong number
    // instead of an error.
    const double tmin[] = {1, 2, 3, 4, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepsPerDay);
        EngineScratch scratch;
        QString text;
        for (int d = 0; d < 6; ++d)
            text += QStringLiteral("%1 %2 20\n").arg(90 + d).arg(tmin[d]);
        scratch.write(QStringLiteral("weather.txt"), text);
        SimulationText sim;
        sim.startDay = QString::fromLatin1(c.start);
        sim.stepsPerDay = QString::fromLatin1(c.stepsPerDay);
        sim.runLength = QStringLiteral("3");
        const TarnelRun run = scratch.run(weatherModel(QStringLiteral("weather.txt")), sim);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto lines = readResults();
        const int steps = 3 * QString::fromLatin1(c.stepsPerDay).toInt();
        ASSERT_EQ(lines.size(), std::size_t(steps) + 1);
        for (int step = 0; step < steps; ++step) {
            const double day = firstDay + double(step) / sim.stepsPerDay.toDouble();
            // Repeats the rule for choosing a record: at 10 steps a day, step 20 is at day 93,
            // which gives index 3 and a minimum of 4. The 1e-9 covers rounding only; it is far
            // smaller than the shortest step here, 1/48 of a day.
            const auto record = std::size_t(std::floor(day + 1e-9) - 90);
            EXPECT_EQ(field(lines[std::size_t(step) + 1], 2), float(tmin[record]))
                << "step " << step << ", day " << day;
        }
    }
}

TEST(WeatherClass, ADayTheFileDoesNotHoldAndDaysOutOfStepAreNamed) {
    struct Case {
        const char* name;
        const char* text;
        // What the error must name besides the file: the day that has no record, or the line that
        // breaks a rule.
        const char* mention;
    };
    // The first two files are well formed but lack a day the run needs. The others are wrong in
    // themselves: day 3 straight after day 1, a minimum of 11 over a maximum of 10, and a line
    // without a maximum. Those are reported by their line in the file.
    const Case cases[] = {
        {"runs past the end", "1 5 10\n2 5 10\n", "day 3"},
        {"starts after the run", "5 5 10\n6 5 10\n7 5 10\n", "day 1"},
        {"skips a day", "1 5 10\n3 5 10\n4 5 10\n", "line 2"},
        {"minimum above maximum", "1 5 10\n2 11 10\n3 5 10\n", "line 2"},
        {"short line", "1 5\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineScratch scratch;
        const QString path = scratch.write(QStringLiteral("w.txt"), QString::fromLatin1(c.text));
        const TarnelRun run = scratch.run(weatherModel(path), SimulationText{});
        EXPECT_EQ(run.exitCode, 1);
        // A single line is expected, so one bad record must not set off further messages.
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        const QString line = run.errorLines()[0];
        EXPECT_TRUE(line.contains(path)) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.mention))) << line.toStdString();
    }
}

} // namespace
} // namespace sorvane::test
