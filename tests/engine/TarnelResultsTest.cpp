// Runs the real engine on small documents and checks the results file it leaves.
#include "EngineTestSupport.h"
#include "support/DeepModel.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::test {
namespace {

// Builds a model and a simulation as text, runs Tarnel on them, then works out every row from its
// number alone and compares it with the results file. The first stepper changes slowest, the
// second faster and the day fastest, so three values of a, two of b and four days give 24 rows.
TEST(TarnelResults, TwoStepperSweepHasItsHeaderAndRowsInTheApplicationsOrder) {
    EngineScratch scratch;
    ModelText model;
    // Only outputs made with recorded() should get a column: hidden has a name and an expression
    // but no record flag, and the header expected below leaves it out. The recorded ones follow
    // the swept settings and the day.
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("c"), QStringLiteral("Calc"),
                    {{QStringLiteral("a"), QStringLiteral("0")}, {QStringLiteral("b"), QString()}},
                    {recorded(QStringLiteral("mix"), QStringLiteral("10 * a + b")),
                     recorded(QStringLiteral("when"), QStringLiteral("day")),
                     {{QStringLiteral("name"), QStringLiteral("hidden")},
                      {QStringLiteral("expression"), QStringLiteral("1")}}});
    SimulationText sim;
    // A stepper's three numbers are start, step and last value, with the last included: 1, 1, 3
    // gives 1, 2, 3, and 0, 0.5, 0.5 gives 0 and 0.5.
    sim.stepper(QStringLiteral("/World/Calc/a"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("3"))
        .stepper(QStringLiteral("/World/Calc/b"), QStringLiteral("0"), QStringLiteral("0.5"),
                 QStringLiteral("0.5"));
    const TarnelRun run = scratch.run(model, sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const auto lines = readResults();
    // The header line plus 3 * 2 runs of 4 rows. This has to be an ASSERT, as the loop below
    // indexes lines without checking again.
    ASSERT_EQ(lines.size(), 1u + 3 * 2 * 4);
    EXPECT_EQ(lines[0],
              (QStringList{"row", "/World/Calc/a", "/World/Calc/b", "day", "mix", "when"}));
    for (int r = 0; r < 24; ++r) {
        const QStringList& line = lines[std::size_t(r) + 1];
        // Eight rows share one a (two values of b times four days) and four share one b. Row 13
        // gives a = 1 + 13 / 8 = 2, b = 0.5 * (3 % 2) = 0.5 and day = 1 + 13 % 4 = 2, so mix is
        // 20.5.
        const float a = float(1 + r / 8);
        const float b = 0.5f * float((r / 4) % 2);
        const float day = float(1 + r % 4);
        SCOPED_TRACE(r);
        ASSERT_EQ(line.size(), 6);
        // Row numbers start at 0 and run on through the whole sweep; they do not start again with
        // each run.
        EXPECT_EQ(line[0], QString::number(r));
        EXPECT_EQ(field(line, 1), a);
        EXPECT_EQ(field(line, 2), b);
        EXPECT_EQ(field(line, 3), day);
        // The sum is taken in double and rounded to float once, so that it can be compared for
        // equality with the value read back.
        EXPECT_EQ(field(line, 4), float(10.0 * a + b));
        EXPECT_EQ(field(line, 5), day);
    }
    // One line when the documents are read, one per run, one at the end; progress lines come by
    // the clock (a slow machine prints some), so they are not counted.
    QStringList out = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Progress: ")); });
    ASSERT_EQ(out.size(), 1 + 6 + 1);
    EXPECT_TRUE(out[1].startsWith("Run 1 of 6: /World/Calc/a = 1, /World/Calc/b = 0"));
    // The six columns include the row number: row, the two swept settings, day, mix and when.
    EXPECT_TRUE(out.back().contains("24 rows and 6 columns")) << out.back().toStdString();
    EXPECT_TRUE(out.back().contains(resultsPath()));
}

// A formula of its inputs alone is computed again whenever what it reads changes, through a
// chain of such formulas, and afresh in every run: a value that holds still for some steps and
// then moves, fed from a formula of the clock, and a swept setting that changes between runs
// (read by formulas of nothing else, which are worked out once a run), with one worker for every
// run.
TEST(TarnelResults, FormulasOfTheirInputsFollowEveryChangeDownAChain) {
    EngineScratch scratch;
    ModelText model;
    // A wire names the reading input first and its source second. The chain under test is
    // clock.phase to b.p, b.twice to c.w; a second one starts at the swept input b.k, which feeds
    // d.s, and d.thrice feeds e.u. An input can thus be a source as well as an output.
    model
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("clock"), QStringLiteral("Clock"),
                   {}, {recorded(QStringLiteral("phase"), QStringLiteral("rint(t / 2)"))})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("b"), QStringLiteral("B"),
                   {{QStringLiteral("p"), QString()}, {QStringLiteral("k"), QStringLiteral("0")}},
                   {recorded(QStringLiteral("twice"), QStringLiteral("2 * p + k"))})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("c"), QStringLiteral("C"),
                   {{QStringLiteral("w"), QString()}},
                   {recorded(QStringLiteral("square"), QStringLiteral("w * w"))})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("d"), QStringLiteral("D"),
                   {{QStringLiteral("s"), QString()}},
                   {recorded(QStringLiteral("thrice"), QStringLiteral("3 * s"))})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("E"),
                   {{QStringLiteral("u"), QString()}},
                   {recorded(QStringLiteral("more"), QStringLiteral("u + 1"))})
        .wire(QStringLiteral("b.p"), QStringLiteral("clock.phase"))
        .wire(QStringLiteral("c.w"), QStringLiteral("b.twice"))
        .wire(QStringLiteral("d.s"), QStringLiteral("b.k"))
        .wire(QStringLiteral("e.u"), QStringLiteral("d.thrice"));
    SimulationText sim;
    sim.runLength = QStringLiteral("6");
    sim.stepper(QStringLiteral("/World/B/k"), QStringLiteral("0"), QStringLiteral("1"),
                QStringLiteral("1"));
    // With a single worker the run with k = 1 follows the run with k = 0 on the same thread, so a
    // value wrongly kept from the first run would show in the second one's rows.
    const TarnelRun run = scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=1")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const auto lines = readResults();
    ASSERT_EQ(lines.size(), 1u + 2 * 6);
    // Columns are found by label, so the checks do not depend on the order of the components.
    // indexOf gives -1 for a missing label, which is why each one is asserted before it is used as
    // an index.
    const auto column = [&](const char* label) { return int(lines[0].indexOf(label)); };
    ASSERT_GE(column("phase"), 0);
    ASSERT_GE(column("twice"), 0);
    ASSERT_GE(column("square"), 0);
    ASSERT_GE(column("thrice"), 0);
    ASSERT_GE(column("more"), 0);
    // t goes from 0 to 5, so t / 2 is 0, 0.5, 1, 1.5, 2, 2.5. The ties go to 0, 2 and 2, which
    // gives both stretches where the phase holds still and steps where it moves.
    const float phases[] = {0, 0, 1, 2, 2, 2}; // rint rounds halves to even
    for (int r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        const QStringList& line = lines[std::size_t(r) + 1];
        // Each run has six rows, so r / 6 is both the run's number and its k. Row 9 has k = 1 and
        // phase 2, hence twice = 5, square = 25, thrice = 3 and more = 4.
        const float k = float(r / 6);
        const float twice = 2 * phases[r % 6] + k;
        EXPECT_EQ(field(line, column("phase")), phases[r % 6]);
        EXPECT_EQ(field(line, column("twice")), twice);
        EXPECT_EQ(field(line, column("square")), twice * twice);
        // Formulas of the swept setting alone: worked out in each run's first step, kept after.
        EXPECT_EQ(field(line, column("thrice")), 3 * k);
        EXPECT_EQ(field(line, column("more")), 3 * k + 1);
    }
}

// A formula that reads the day only by comparing it with numbers is not evaluated again until the
// day reaches the next of them: every step gives what evaluating it would, at thresholds on a
// step and between steps, for ==, != and comparisons either way round, with a formula reading it
// downstream and a swept setting that changes between runs. The reference formulas read `day * 1`,
// which is the same number but not a plain comparison, so they are evaluated at every step.
TEST(TarnelResults, FormulasComparingTheDayGiveAtEveryStepWhatEvaluatingGives) {
    EngineScratch scratch;
    // DAY in capitals is a placeholder, not a name the engine sees: outputs() puts either the
    // plain day or the reference expression in its place, so both versions of a formula differ in
    // nothing else.
    const std::vector<std::pair<QString, QString>> formulas = {
        {QStringLiteral("window"), QStringLiteral("DAY >= 2.25 && DAY < 3.6 ? a * 10 : a")},
        {QStringLiteral("onStep"), QStringLiteral("DAY == 2.5")},
        {QStringLiteral("offStep"), QStringLiteral("DAY != 3")},
        {QStringLiteral("mirrored"), QStringLiteral("3.1 >= DAY")},
        {QStringLiteral("nested"), QStringLiteral("DAY > 2 ? (DAY < 4) * a : -a")},
    };
    const auto outputs = [&](const QString& suffix, const QString& day) {
        std::vector<std::vector<std::pair<QString, QString>>> list;
        // replace() changes the string it is called on, so it works on a copy; the list must stay
        // intact for the second call and for the pairs built from its names further down.
        for (const auto& [name, formula] : formulas)
            list.push_back(recorded(name + suffix, QString(formula).replace("DAY", day)));
        return list;
    };
    ModelText model;
    // Ref takes its a from W's a, so sweeping that one input moves both sets of formulas together.
    // R reads window and windowRef through two inputs, which carries the comparison one formula
    // further downstream.
    model
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("w"), QStringLiteral("W"),
                   {{QStringLiteral("a"), QStringLiteral("1")}}, outputs(QString(), "day"))
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("ref"), QStringLiteral("Ref"),
                   {{QStringLiteral("a"), QString()}}, outputs(QStringLiteral("Ref"), "day * 1"))
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("r"), QStringLiteral("R"),
                   {{QStringLiteral("h"), QString()}, {QStringLiteral("g"), QString()}},
                   {recorded(QStringLiteral("reader"), QStringLiteral("2 * h")),
                    recorded(QStringLiteral("readerRef"), QStringLiteral("2 * g"))})
        .wire(QStringLiteral("ref.a"), QStringLiteral("w.a"))
        .wire(QStringLiteral("r.h"), QStringLiteral("w.window"))
        .wire(QStringLiteral("r.g"), QStringLiteral("ref.windowRef"));
    SimulationText sim;
    // Steps are a quarter of a day apart, so 2, 2.25, 2.5, 3 and 4 can fall exactly on a step,
    // while 3.1 and 3.6 lie between two. A longer or shorter step would change which thresholds
    // are met exactly.
    sim.stepsPerDay = QStringLiteral("4");
    sim.runLength = QStringLiteral("5");
    sim.startDay = QStringLiteral("2001-01-01 00:00:00 +0000");
    sim.stepper(QStringLiteral("/World/W/a"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("2"));
    const TarnelRun run = scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=1")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const auto lines = readResults();
    // A lower bound that rules out a results file too short to mean anything; the comparison below
    // takes however many rows there are.
    ASSERT_GT(lines.size(), 2u * 4 * 4);
    const auto column = [&](const QString& label) { return int(lines[0].indexOf(label)); };
    std::vector<std::pair<QString, QString>> pairs = {
        {QStringLiteral("reader"), QStringLiteral("readerRef")}};
    for (const auto& [name, formula] : formulas)
        pairs.emplace_back(name, name + QStringLiteral("Ref"));
    // The cells are compared as text, so the two columns must be written identically and not just
    // be close.
    for (const auto& [held, evaluated] : pairs) {
        SCOPED_TRACE(held.toStdString());
        ASSERT_GE(column(held), 0);
        ASSERT_GE(column(evaluated), 0);
        // Two columns that never move would agree trivially, so the distinct values are gathered
        // and at least two are demanded.
        QSet<QString> seen;
        for (std::size_t r = 1; r < lines.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(lines[r][column(held)], lines[r][column(evaluated)]);
            seen.insert(lines[r][column(held)]);
        }
        EXPECT_GE(seen.size(), 2) << "the formula never changed: the test shows nothing";
    }
}

// Formulas see π and e to double precision, and rint rounds halves to even as C's rint does.
TEST(TarnelResults, FormulaConstantsAreDoublePrecisionAndRintRoundsHalvesToEven) {
    EngineScratch scratch;
    ModelText model;
    struct Case {
        const char* name;
        const char* expression;
        float value;
    };
    // Scaling makes the lost digits visible: the true difference for pi is about 7.93e-13, or
    // 0.793 after scaling, whereas pi held as a float is off by about 8.7e-8 and would give a
    // number in the tens of thousands.
    const Case cases[] = {
        // The differences are far below a float's reach, so they are scaled up first.
        {"pi", "(_pi - 3.141592653589) * 1e12", float((3.141592653589793 - 3.141592653589) * 1e12)},
        {"e", "(_e - 2.718281828459) * 1e12", float((2.718281828459045 - 2.718281828459) * 1e12)},
        {"halfUp", "rint(0.5)", 0.0f},
        {"oneAndHalf", "rint(1.5)", 2.0f},
        {"twoAndHalf", "rint(2.5)", 2.0f},
        {"minusHalf", "rint(-0.5)", -0.0f},
        {"notHalf", "rint(2.6)", 3.0f},
    };
    std::vector<std::vector<std::pair<QString, QString>>> outputs;
    for (const Case& c : cases)
        outputs.push_back(recorded(QString::fromLatin1(c.name), QString::fromLatin1(c.expression)));
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("c"), QStringLiteral("Calc"), {},
                    outputs);
    SimulationText sim;
    sim.runLength = QStringLiteral("1");
    const TarnelRun run = scratch.run(model, sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_GE(lines.size(), 2u);
    // Columns 0 and 1 are the row number and the day, and the outputs follow in the order they
    // were declared, so case k is in column 2 + k. The tolerance leaves room for the last bit of a
    // double near 3, which is about 4.4e-4 once scaled.
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_NEAR(field(lines[1], int(2 + k)), cases[k].value, 1e-3) << cases[k].name;
}

TEST(TarnelResults, FormulaValuesReadBackExactlyAtEveryReportedStep) {
    EngineScratch scratch;
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("p"), QStringLiteral("Pump"),
                    {{QStringLiteral("rate"), QStringLiteral("0.3")}},
                    {recorded(QStringLiteral("flow"), QStringLiteral("2 * rate + day")),
                     recorded(QStringLiteral("clock"), QStringLiteral("t + 100 * dt"))});
    SimulationText sim;
    // The run length is in days and the report step in steps: 3 days of 10 steps make 30 steps,
    // and reporting every fifth leaves 6 rows, half a day apart.
    sim.stepsPerDay = QStringLiteral("10");
    sim.reportStep = QStringLiteral("5");
    sim.runLength = QStringLiteral("3");
    const TarnelRun run = scratch.run(model, sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_EQ(lines.size(), 1u + 6);
    EXPECT_EQ(lines[0], (QStringList{"row", "day", "flow", "clock"}));
    for (int i = 0; i < 6; ++i) {
        // Row i is reported at step 5 * i, counted from 0, and the day is t + 1. For i = 3, t is
        // 1.5 and the day 2.5, so flow is 0.6 + 2.5 = 3.1 and clock is 1.5 + 100 * 0.1 = 11.5.
        const double t = (i * 5) / 10.0;
        SCOPED_TRACE(i);
        EXPECT_EQ(field(lines[std::size_t(i) + 1], 1), 1.0f + float(i) * 0.5f);
        EXPECT_EQ(field(lines[std::size_t(i) + 1], 2), float(2 * 0.3 + (1.0 + t)));
        EXPECT_EQ(field(lines[std::size_t(i) + 1], 3), float(t + 100 * (1.0 / 10)));
    }
}

TEST(TarnelResults, LookupInterpolatesBetweenPointsAndHoldsItsEndsBeyondThem) {
    EngineScratch scratch;
    ModelText model;
    // The table's text holds the points (0, 10), (2, 30) and (4, 20), parted by a comma or a
    // semicolon. Its result goes on to the splitter, where quarter is weighted by 0.25 and whole,
    // having no weight, passes it unchanged. Both 1 and YES turn recording on.
    model
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("x"), QStringLiteral("X"), {},
                   {{{QStringLiteral("name"), QStringLiteral("x")},
                     {QStringLiteral("expression"), QStringLiteral("day - 3")}}})
        .component(QStringLiteral("QXLOOKUP"), QStringLiteral("l"), QStringLiteral("Table"),
                   {{QStringLiteral("in"), QString()}},
                   {{{QStringLiteral("name"), QStringLiteral("y")},
                     {QStringLiteral("recordp"), QStringLiteral("1")}}},
                   {{QStringLiteral("table"), QStringLiteral("0 10, 2 30; 4 20")}})
        .component(QStringLiteral("QXINPUTSPLITTER"), QStringLiteral("s"), QStringLiteral("Split"),
                   {{QStringLiteral("in"), QString()}},
                   {{{QStringLiteral("name"), QStringLiteral("quarter")},
                     {QStringLiteral("weight"), QStringLiteral("0.25")},
                     {QStringLiteral("recordp"), QStringLiteral("YES")}},
                    {{QStringLiteral("name"), QStringLiteral("whole")},
                     {QStringLiteral("recordp"), QStringLiteral("YES")}}})
        .wire(QStringLiteral("l.in"), QStringLiteral("x.x"))
        .wire(QStringLiteral("s.in"), QStringLiteral("l.y"));
    SimulationText sim;
    sim.runLength = QStringLiteral("9");
    const TarnelRun run = scratch.run(model, sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], (QStringList{"row", "day", "y", "quarter", "whole"}));
    // x runs from -2 to 6.
    const float expected[] = {10, 10, 10, 20, 30, 25, 20, 20, 20};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(field(lines[std::size_t(i) + 1], 2), expected[i]);
        EXPECT_EQ(field(lines[std::size_t(i) + 1], 3), expected[i] * 0.25f);
        EXPECT_EQ(field(lines[std::size_t(i) + 1], 4), expected[i]);
    }
}

// Components whose outputs follow from their inputs alone are evaluated again only when their
// inputs change; they must still follow every change, and start afresh in every run, even when
// one worker does all the runs.
TEST(TarnelResults, ComponentsThatReadOnlyTheirInputsFollowEveryChangeAndEveryRun) {
    EngineScratch scratch;
    ModelText model;
    // Clock alone reads the time; Calc and Table depend on it through half, so they need fresh
    // values only when half moves. Still has a fixed input, yet its value must be in the rows of
    // both runs.
    model
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("k"), QStringLiteral("Clock"), {},
                   {recorded(QStringLiteral("half"), QStringLiteral("rint(t * 2 + 0.1)"))})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("c"), QStringLiteral("Calc"),
                   {{QStringLiteral("x"), QString()}, {QStringLiteral("n"), QStringLiteral("0")}},
                   {recorded(QStringLiteral("twice"), QStringLiteral("x * 2 + n"))})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("s"), QStringLiteral("Still"),
                   {{QStringLiteral("c"), QStringLiteral("3")}},
                   {recorded(QStringLiteral("square"), QStringLiteral("c * c"))})
        .component(QStringLiteral("QXLOOKUP"), QStringLiteral("l"), QStringLiteral("Table"),
                   {{QStringLiteral("in"), QString()}},
                   {{{QStringLiteral("name"), QStringLiteral("y")},
                     {QStringLiteral("recordp"), QStringLiteral("YES")}}},
                   {{QStringLiteral("table"), QStringLiteral("0 5, 4 25")}})
        .wire(QStringLiteral("c.x"), QStringLiteral("k.half"))
        .wire(QStringLiteral("l.in"), QStringLiteral("k.half"));
    SimulationText sim;
    sim.stepsPerDay = QStringLiteral("8");
    // Reporting every third step means half can change between two reported rows, so a follower
    // has to keep up at steps that leave no row as well.
    sim.reportStep = QStringLiteral("3");
    sim.runLength = QStringLiteral("3");
    sim.stepper(QStringLiteral("/World/Calc/n"), QStringLiteral("0"), QStringLiteral("10"),
                QStringLiteral("10"));
    const TarnelRun run = scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=1")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_EQ(lines[0],
              (QStringList{"row", "/World/Calc/n", "day", "half", "twice", "square", "y"}));
    // One run gives 24 / 3 = 8 rows, nine lines with the header, so more than ten lines means the
    // second run has reported too.
    ASSERT_GT(lines.size(), 10u);
    for (std::size_t r = 1; r < lines.size(); ++r) {
        SCOPED_TRACE(r);
        const double n = field(lines[r], 1);
        // t is rebuilt from the day column. At reported steps t * 2 is a multiple of 0.75, so
        // adding 0.1 never leaves a fraction of one half, and std::round, which sends ties away
        // from zero, agrees with rint.
        const double half = std::round((field(lines[r], 2) - 1.0) * 2 + 0.1); // never a tie
        EXPECT_EQ(field(lines[r], 3), float(half));
        EXPECT_EQ(field(lines[r], 4), float(half * 2 + n));
        EXPECT_EQ(field(lines[r], 5), 9.0f);
        // The table rises by 5 for each unit up to its last point at 4, where 25 holds. At t =
        // 2.625 half is 5, and the line would reach 30 without the cap.
        EXPECT_EQ(field(lines[r], 6), float(std::min(5 + 5 * half, 25.0)));
    }
    EXPECT_EQ(field(lines.back(), 1), 10.0f);
}

// A small model shared by several tests below. twice is 2 * v + k, so a cell with the default v =
// 1 shows 2, and a cell whose v or k was changed is easy to tell apart.
ModelText gridModel() {
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("g"), QStringLiteral("Plot"),
                    {{QStringLiteral("v"), QStringLiteral("1")}, {QStringLiteral("k"), QString()}},
                    {recorded(QStringLiteral("twice"), QStringLiteral("2 * v + k"))});
    return model;
}

TEST(TarnelResults, GridCellsAreGroupedXFastestWithInitializationsInTheirCells) {
    EngineScratch scratch;
    SimulationText sim;
    sim.dimensions = QStringLiteral("{ 2, 2 }");
    sim.runLength = QStringLiteral("2");
    // An initialization sets v in the one cell it names, written as x then y, with or without
    // spaces; the other cells keep the model's 1. The stepper on k, by contrast, reaches every
    // cell of a run.
    sim.initialization(QStringLiteral("/World/Plot/v"), QStringLiteral("{ 1, 0 }"),
                       QStringLiteral("5"))
        .initialization(QStringLiteral("/World/Plot/v"), QStringLiteral("{0,1}"),
                        QStringLiteral("7"))
        .stepper(QStringLiteral("/World/Plot/k"), QStringLiteral("0"), QStringLiteral("100"),
                 QStringLiteral("100"));
    const TarnelRun run = scratch.run(gridModel(), sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_EQ(lines.size(), 1u + 4);
    // Cells are listed as (0,0), (1,0), (0,1), (1,1), with v = 1, 5, 7, 1 and so twice = 2, 10,
    // 14, 2. Column 3 comes after row, k and day.
    EXPECT_EQ(lines[1].value(3), QStringLiteral("{2, 10, 14, 2}"));
    // The last row of the second run: k = 100 is added to every cell, and the initial values of v
    // have been applied again.
    EXPECT_EQ(lines[4].value(3), QStringLiteral("{102, 110, 114, 102}"));
}

TEST(TarnelResults, OutputFilesHoldOneLinePerRowWithTheCellsSeparatedByTabs) {
    EngineScratch scratch;
    SimulationText sim;
    sim.dimensions = QStringLiteral("{ 3, 1 }");
    sim.runLength = QStringLiteral("3");
    // Only the third cell of the 3 by 1 grid gets v = 0.5, so its twice is 1 beside two cells of
    // 2. The outputs cover a bare file name and a path from scratch.path(), and an input, v, as
    // well as a formula's result.
    sim.initialization(QStringLiteral("/World/Plot/v"), QStringLiteral("{ 2, 0 }"),
                       QStringLiteral("0.5"))
        .output(QStringLiteral("/World/Plot/twice"), QStringLiteral("twice.txt"))
        .output(QStringLiteral("/World/Plot/v"), scratch.path(QStringLiteral("v.txt")))
        .output(QStringLiteral("/World/Plot/twice"), QString());
    const TarnelRun run = scratch.run(gridModel(), sim);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile twice(scratch.path(QStringLiteral("twice.txt")));
    ASSERT_TRUE(twice.open(QIODevice::ReadOnly));
    // Whole files are compared byte by byte: three rows, tabs only between cells, a newline after
    // each row including the last, and no header.
    EXPECT_EQ(twice.readAll(), QByteArray("2\t2\t1\n2\t2\t1\n2\t2\t1\n"));
    QFile v(scratch.path(QStringLiteral("v.txt")));
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("1\t1\t0.5\n1\t1\t0.5\n1\t1\t0.5\n"));
}

TEST(TarnelResults, LevelPortsRelayValuesAndASteppedInputLeavesItsWiring) {
    EngineScratch scratch;
    ModelText model;
    // Source reaches Use by two ways: a through the level's port lvl.in, which relays src.out, and
    // b directly. The port and its level name each other, through parent and inputs. The factor
    // 1000 keeps the two contributions apart in the digits of the sum.
    model
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("src"), QStringLiteral("Source"),
                   {},
                   {{{QStringLiteral("name"), QStringLiteral("out")},
                     {QStringLiteral("expression"), QStringLiteral("40")}}})
        .object({QStringLiteral("QXLEVEL"),
                 QStringLiteral("lvl"),
                 {{QStringLiteral("name"), QStringLiteral("Box")}},
                 {{QStringLiteral("parent"), QStringLiteral("root")},
                  {QStringLiteral("inputs"), QStringLiteral("lvl.in")}}})
        .object({QStringLiteral("QXINPUT"),
                 QStringLiteral("lvl.in"),
                 {{QStringLiteral("name"), QStringLiteral("in")}},
                 {{QStringLiteral("parent"), QStringLiteral("lvl")},
                  {QStringLiteral("source"), QStringLiteral("src.out")}}})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("use"), QStringLiteral("Use"),
                   {{QStringLiteral("a"), QString()}, {QStringLiteral("b"), QString()}},
                   {recorded(QStringLiteral("sum"), QStringLiteral("a + 1000 * b"))})
        .wire(QStringLiteral("use.a"), QStringLiteral("lvl.in"))
        .wire(QStringLiteral("use.b"), QStringLiteral("src.out"));
    SimulationText sim;
    sim.runLength = QStringLiteral("1");
    ASSERT_EQ(scratch.run(model, sim).exitCode, 0);
    // 40 + 1000 * 40. The file is read here, before the second run leaves its own results.
    EXPECT_EQ(readResults().at(1).value(2), QStringLiteral("40040"));

    // Start and last value are both 2, so this is a sweep of a single run. The stepped value
    // replaces what the wire to b would bring, while a still gets 40 through the port: 40 + 1000 *
    // 2 = 2040.
    sim.stepper(QStringLiteral("/World/Use/b"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral("2"));
    const TarnelRun stepped = scratch.run(model, sim);
    ASSERT_EQ(stepped.exitCode, 0) << stepped.err.toStdString();
    // The swept setting now has a column of its own before the day, which moves sum from column 2
    // to column 3.
    EXPECT_EQ(readResults().at(1).value(3), QStringLiteral("2040"));
}

// A run shorter than one report gives no rows: the header alone, with a warning saying why.
TEST(TarnelResults, ARunShorterThanOneReportWritesTheHeaderAndNoRows) {
    EngineScratch scratch;
    SimulationText sim;
    // One day is one step here, so a report due every 2 steps never comes round. This counts as a
    // warning and not an error: the exit code stays 0 and the message must be the only line on the
    // error output.
    sim.runLength = QStringLiteral("1");
    sim.reportStep = QStringLiteral("2");
    const TarnelRun run = scratch.run(gridModel(), sim);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.errorLines(),
              QStringList{"Tarnel: warning: Report step (2 steps) is longer than the run (1 "
                          "step): the run reports no rows."});
    const auto rows = readResults();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0), QStringLiteral("row"));
}

} // namespace
} // namespace sorvane::test

namespace sorvane::test {
namespace {

// A model whose levels nest 40,000 deep runs like any other: the walks over it keep their own
// stacks.
TEST(TarnelResults, DeeplyNestedLevelsRun) {
    EngineScratch scratch;
    // The model comes ready-made as XML, so the test writes both files itself and starts Tarnel on
    // the document directly. The model must be written under the same name that modelPath gives.
    scratch.write(QStringLiteral("model.xml"), QString::fromUtf8(deepChainModel(40000)));
    SimulationText simulation;
    simulation.modelPath = QStringLiteral("model.xml");
    scratch.write(QStringLiteral("run.sorvane"), simulation.xml());
    const TarnelRun run = runTarnel({scratch.path(QStringLiteral("run.sorvane"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto lines = readResults();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().value(2), QStringLiteral("flow"));
    EXPECT_EQ(lines.at(1).value(2), QStringLiteral("4"));
}

} // namespace
} // namespace sorvane::test
