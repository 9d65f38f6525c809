// Sweeps and grids on many workers write the same bytes as on one, random numbers included.
#include "EngineTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sched.h>

namespace sorvane::test {
namespace {

// Noise into a delay, a formula of a stepped input, and a normal draw.
ModelText noisyModel() {
    // The seed of r is fixed, so its draws can be compared between runs of the engine. The bounds
    // 2 and 5, and the place of u in the results, are relied on by the test of the random streams
    // below.
    ModelText model;
    model
        .component(QStringLiteral("QXRANDOM"), QStringLiteral("r"), QStringLiteral("Noise"), {},
                   {recorded(QStringLiteral("u"))},
                   {{QStringLiteral("distribution"), QStringLiteral("uniform")},
                    {QStringLiteral("min"), QStringLiteral("2")},
                    {QStringLiteral("max"), QStringLiteral("5")},
                    {QStringLiteral("seed"), QStringLiteral("42")}})
        .component(QStringLiteral("QXRANDOM"), QStringLiteral("n"), QStringLiteral("Normal"), {},
                   {recorded(QStringLiteral("z"))},
                   {{QStringLiteral("distribution"), QStringLiteral("normal")},
                    {QStringLiteral("mean"), QStringLiteral("10")},
                    {QStringLiteral("sd"), QStringLiteral("2")}})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("Calc"),
                   {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("x"), QString()}},
                   {recorded(QStringLiteral("mix"), {{QStringLiteral("expression"), "a * x"}})})
        .component(QStringLiteral("QXTVDD"), QStringLiteral("d"), QStringLiteral("Stage"),
                   {{QStringLiteral("inflow"), QString()}, {QStringLiteral("delay"), "3"}},
                   {recorded(QStringLiteral("outflow"))}, {{QStringLiteral("k"), "4"}})
        .wire(QStringLiteral("e.x"), QStringLiteral("r.u"))
        .wire(QStringLiteral("d.inflow"), QStringLiteral("e.mix"));
    return model;
}

// What one run of the engine leaves, held in memory because the next run writes to the same paths.
struct Files {
    QByteArray results;
    QByteArray output;
    QString out;
};

Files runWith(const EngineScratch& scratch, const ModelText& model, const SimulationText& sim,
              const QString& threads) {
    // Removed first, so that the bytes read below cannot be those of an earlier run.
    QFile::remove(scratch.path(QStringLiteral("mix.txt")));
    const TarnelRun run = scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=") + threads});
    // A failure is noted but does not stop the caller, so callers check for themselves that the
    // files they compare hold something.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return {fileBytes(resultsPath()), fileBytes(scratch.path(QStringLiteral("mix.txt"))), run.out};
}

// Everything but the line naming the number of workers.
// The engine's output past its first line (which names the workers), without the progress
// lines, which come by the clock and so differ from one run to the next.
QString withoutFirstLine(const QString& out) {
    // Section 1 onwards is all the text after the first newline.
    QStringList lines = out.section(QLatin1Char('\n'), 1).split(QLatin1Char('\n'));
    lines.removeIf(
        [](const QString& line) { return line.startsWith(QLatin1String("Progress: ")); });
    return lines.join(QLatin1Char('\n'));
}

// One shape of work to share out: many runs of one cell, few runs of many cells, or both, with the
// length in days deciding how many rows a run has.
struct Layout {
    const char* name;
    const char* dimensions;
    int runsOfA; // values of the first stepper
    const char* runLength;
};

// The files of one worker are the reference for each layout; three and sixteen workers must then
// give the same bytes and, apart from the first line and the progress lines, the same output.
TEST(ParallelSweep, ManyWorkersWriteTheSameBytesAsOne) {
    const Layout layouts[] = {
        {"sweep of whole runs", "{ 1, 1 }", 7, "30"},
        {"grid shared out", "{ 3, 2 }", 1, "30"},
        {"grid in a sweep", "{ 2, 2 }", 4, "10"},
        // Long runs, handed over in many chunks each.
        {"long runs", "{ 1, 1 }", 3, "4000"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        EngineScratch scratch;
        SimulationText sim;
        sim.stepsPerDay = QStringLiteral("4");
        // Counted in steps: with four steps a day, a row comes every half day.
        sim.reportStep = QStringLiteral("2");
        sim.runLength = QString::fromLatin1(layout.runLength);
        sim.dimensions = QString::fromLatin1(layout.dimensions);
        sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", QString::number(layout.runsOfA))
            .stepper(QStringLiteral("/World/Stage/delay"), "1", "1", "2")
            .output(QStringLiteral("/World/Calc/mix"), QStringLiteral("mix.txt"));
        const Files one = runWith(scratch, noisyModel(), sim, QStringLiteral("1"));
        // Two empty files would compare equal, so the reference must hold something before it is
        // compared with anything.
        ASSERT_FALSE(one.results.isEmpty());
        ASSERT_FALSE(one.output.isEmpty());
        // Every run is announced once, however many chunks its lines take.
        EXPECT_EQ(one.out.count(QStringLiteral("Run 1 of ")), 1) << one.out.toStdString();
        for (const char* threads : {"3", "16"}) {
            SCOPED_TRACE(threads);
            const Files many = runWith(scratch, noisyModel(), sim, QString::fromLatin1(threads));
            // Compared as a plain truth value, so a mismatch does not print both files whole.
            EXPECT_TRUE(many.results == one.results);
            EXPECT_TRUE(many.output == one.output);
            EXPECT_EQ(withoutFirstLine(many.out), withoutFirstLine(one.out));
        }
    }
}

// Noise into a delay of 40 stages whose length is stepped from 0.01 days: the first run takes
// 2001 substeps a step, the others 20 or fewer, so the window fills behind it and the workers
// waiting do it again, the first to hand it over keeping it.
TEST(ParallelSweep, ASlowRunDoneTwiceWritesTheSameBytesAsOneWorker) {
    ModelText model;
    model
        .component(QStringLiteral("QXRANDOM"), QStringLiteral("r"), QStringLiteral("Noise"), {},
                   {recorded(QStringLiteral("u"))},
                   {{QStringLiteral("distribution"), QStringLiteral("uniform")},
                    {QStringLiteral("min"), QStringLiteral("0")},
                    {QStringLiteral("max"), QStringLiteral("1")},
                    {QStringLiteral("seed"), QStringLiteral("7")}})
        .component(QStringLiteral("QXTVDD"), QStringLiteral("d"), QStringLiteral("Stage"),
                   {{QStringLiteral("inflow"), QString()}, {QStringLiteral("delay"), "1"}},
                   {recorded(QStringLiteral("outflow")), recorded(QStringLiteral("content"))},
                   {{QStringLiteral("k"), "40"}})
        .wire(QStringLiteral("d.inflow"), QStringLiteral("r.u"));
    EngineScratch scratch;
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("4");
    // Four steps of a quarter day each, so one row a day and 30 rows a run.
    sim.reportStep = QStringLiteral("4");
    sim.runLength = QStringLiteral("30");
    // The values are first, increment and upper limit: 0.01, 1.01 and so on to 47.01, which makes
    // 48 runs, as 48.01 would pass 47.5. The limit lies about midway between two values, so
    // rounding in the sums cannot change the count.
    sim.stepper(QStringLiteral("/World/Stage/delay"), "0.01", "1", "47.5")
        .output(QStringLiteral("/World/Stage/content"), QStringLiteral("mix.txt"));
    const Files one = runWith(scratch, model, sim, QStringLiteral("1"));
    // 48 runs of 30 rows and the heading make 1441 lines. Fewer would mean that the sweep is not
    // the one the comparison is meant for.
    ASSERT_EQ(readResults().size(), 48u * 30 + 1);
    ASSERT_FALSE(one.output.isEmpty());
    for (const char* threads : {"2", "5"}) {
        SCOPED_TRACE(threads);
        const Files many = runWith(scratch, model, sim, QString::fromLatin1(threads));
        EXPECT_TRUE(many.results == one.results);
        EXPECT_TRUE(many.output == one.output);
        EXPECT_EQ(withoutFirstLine(many.out), withoutFirstLine(one.out));
    }
}

// Two runs of two cells each, read back from the results: neighbouring cells and the same row of
// both runs must draw different numbers, and the draws of the first run must keep to the bounds
// and the mean of their distribution.
TEST(ParallelSweep, RandomStreamsDifferByRunAndCellAndStayInTheirBounds) {
    EngineScratch scratch;
    SimulationText sim;
    sim.runLength = QStringLiteral("50");
    sim.dimensions = QStringLiteral("{ 2, 1 }");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "2");
    // Only the results file matters here, so the returned bytes are dropped; readResults() reads
    // what this run wrote.
    runWith(scratch, noisyModel(), sim, QStringLiteral("4"));
    const auto lines = readResults();
    ASSERT_EQ(lines.size(), 101u);
    ASSERT_EQ(lines[0].value(3), QStringLiteral("u"));
    double sum = 0;
    for (std::size_t r = 1; r <= 50; ++r) {
        // A field holds the values of both cells between one opening and one closing character;
        // these are cut off before the split at ", ".
        const QStringList cells =
            lines[r][3].mid(1, lines[r][3].size() - 2).split(QStringLiteral(", "));
        const QStringList nextRun =
            lines[r + 50][3].mid(1, lines[r + 50][3].size() - 2).split(QStringLiteral(", "));
        ASSERT_EQ(cells.size(), 2);
        // With the seed fixed in the model, a chance match of two draws cannot come and go from
        // one test run to the next.
        EXPECT_NE(cells[0], cells[1]);
        EXPECT_NE(cells[0], nextRun[0]);
        for (const QString& cell : cells) {
            const double u = cell.toDouble();
            EXPECT_GE(u, 2.0);
            EXPECT_LE(u, 5.0);
            sum += u;
        }
    }
    // 50 rows of two cells give 100 draws. A uniform draw from 2 to 5 has mean 3.5 and standard
    // deviation 3 / sqrt(12), about 0.87, so the mean of 100 strays by about 0.087; the tolerance
    // is some four times that.
    EXPECT_NEAR(sum / 100, 3.5, 0.35);
}

TEST(ParallelSweep, TheFirstFailingRunIsReportedWhateverTheWorkers) {
    EngineScratch scratch;
    ModelText model;
    // The divisor is zero only for a = 5, and is reached there once day passes 20 - 2 * 5 = 10.
    // The other runs, with a from 1 to 9, divide by -4 to 4 without zero and stay finite, so the
    // failure lies in the middle of the sweep.
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("Calc"),
                    {{QStringLiteral("a"), QStringLiteral("1")}},
                    {recorded(QStringLiteral("y"), {{QStringLiteral("expression"),
                                                     "day > 20 - 2 * a ? 1 / (a - 5) : 0"}})});
    SimulationText sim;
    sim.runLength = QStringLiteral("30");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "9");
    // Holds the error line of one worker; eight workers must report the very same line.
    QString first;
    for (const char* threads : {"1", "8"}) {
        const TarnelRun run =
            scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=") + threads});
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        if (first.isEmpty())
            first = run.errorLines()[0];
        EXPECT_EQ(run.errorLines()[0], first);
        // A failed sweep must leave no results file, not even the runs that came before the
        // failure.
        EXPECT_FALSE(QFile::exists(resultsPath()));
    }
    EXPECT_TRUE(first.contains("/World/Calc/y")) << first.toStdString();
}

TEST(ParallelSweep, ABadThreadCountIsNamed) {
    EngineScratch scratch;
    // Zero, a word, a negative number and one far too large, then an empty and a blank value: a
    // variable that is set but empty is an error too, not the same as one left unset.
    for (const char* threads : {"0", "many", "-3", "100000", "", "  "}) {
        const TarnelRun run =
            scratch.run(noisyModel(), {}, {QStringLiteral("TARNEL_THREADS=") + threads});
        EXPECT_EQ(run.exitCode, 1) << threads;
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.errorLines()[0].contains("TARNEL_THREADS")) << run.err.toStdString();
    }
}

// Run with the calling thread bound to its first `count` processors, as under taskset; the
// engine started from it inherits the binding.
TarnelRun runBoundTo(int count, const EngineScratch& scratch, const ModelText& model,
                     const SimulationText& sim, const QStringList& environment = {}) {
    cpu_set_t all;
    CPU_ZERO(&all);
    // If the binding cannot be read or set, the engine is not started and a default TarnelRun
    // comes back.
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return {};
    cpu_set_t some;
    CPU_ZERO(&some);
    // Takes the lowest processors this thread may use, which need not start at 0: from 2, 3 and 5
    // with a count of 2 it takes 2 and 3. With fewer than `count` to be had, it takes them all.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    }
    if (sched_setaffinity(0, sizeof some, &some) != 0)
        return {};
    TarnelRun run = scratch.run(model, sim, environment);
    // The binding belongs to the test's own thread, so without this the tests after it would run
    // on the few processors too.
    sched_setaffinity(0, sizeof all, &all);
    return run;
}

TEST(ParallelSweep, WithoutASettingTheWorkersAreTheProcessorsTheEngineMayRunOn) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // A value in the environment of the test would be inherited by the engine and decide the
    // number of workers instead of the binding.
    ASSERT_TRUE(qgetenv("TARNEL_THREADS").isEmpty());
    EngineScratch scratch;
    SimulationText sim;
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "8");
    for (const int processors : {1, 2}) {
        // A machine or container that allows one processor only can check just the first case.
        if (CPU_COUNT(&all) < processors)
            continue;
        SCOPED_TRACE(processors);
        const TarnelRun run = runBoundTo(processors, scratch, noisyModel(), sim);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The first line ends in ", 1 worker" or ", 2 workers", so both the number and the plural
        // are checked.
        const QString first = run.out.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(first.endsWith(
            QStringLiteral(", %1 %2").arg(processors).arg(processors == 1 ? "worker" : "workers")))
            << first.toStdString();
    }
}

// Thousands of runs of a few rows each on four workers a processor: workers are held between
// their steps all the time, so the window keeps filling behind one, and a worker that finds it
// full asks for a run to do again while the one writing moves the head on, in every order.
// Every run is written once, in order, as one worker writes them.
TEST(ParallelSweep, ManyWorkersOnTwoProcessorsWriteEveryRunOnce) {
    ModelText model;
    model.component(
        QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("Calc"),
        {{QStringLiteral("a"), QStringLiteral("1")}},
        {recorded(QStringLiteral("y"), {{QStringLiteral("expression"), "2 * a + day"}})});
    EngineScratch scratch;
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("1");
    sim.reportStep = QStringLiteral("1");
    sim.runLength = QStringLiteral("3");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "20000");
    const TarnelRun alone = scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=1")});
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();
    const QByteArray one = fileBytes(resultsPath());
    // 20000 runs of three rows, one a day, and the heading: 60001 lines.
    ASSERT_EQ(one.count('\n'), 20000 * 3 + 1);
    // The order in which the workers meet differs from one pass to the next, so a single good pass
    // would say little.
    for (int repeat = 0; repeat < 6; ++repeat) {
        SCOPED_TRACE(repeat);
        const TarnelRun many =
            runBoundTo(2, scratch, model, sim, {QStringLiteral("TARNEL_THREADS=8")});
        ASSERT_EQ(many.exitCode, 0) << many.err.toStdString();
        const QByteArray results = fileBytes(resultsPath());
        // Counted before the bytes are compared, so a run lost or written twice shows as a
        // difference in lines.
        ASSERT_EQ(results.count('\n'), one.count('\n'));
        ASSERT_TRUE(results == one);
    }
}

TEST(ParallelSweep, ATerminateRequestStopsEveryWorkerAndLeavesNoFilesBehind) {
    EngineScratch scratch;
    SimulationText sim;
    // 100000 days of 24 steps are 2.4 million steps a run, and there are 32 runs, so that the
    // sweep is still going when the request comes.
    sim.runLength = QStringLiteral("100000");
    sim.stepsPerDay = QStringLiteral("24");
    sim.reportStep = QStringLiteral("24");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "32");
    sim.output(QStringLiteral("/World/Calc/mix"), QStringLiteral("mix.txt"));
    // The documents are written here, without scratch.run(), because the helper below is given the
    // path of the document and not the model.
    scratch.write(QStringLiteral("model.xml"), noisyModel().xml());
    sim.modelPath = QStringLiteral("model.xml");
    const QString document = scratch.write(QStringLiteral("long.sorvane"), sim.xml());

    // The text must agree with the 32 values of the stepper above. The star in the pattern also
    // takes in names that carry something after mix.txt, such as those of unfinished files.
    expectTerminateLeavesNoFiles(document, "Run 1 of 32", scratch.path(QString()),
                                 QStringLiteral("mix.txt*"), {QStringLiteral("TARNEL_THREADS=4")});
}

} // namespace
} // namespace sorvane::test
