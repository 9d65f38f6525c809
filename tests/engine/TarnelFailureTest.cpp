// Bad command lines, documents and models: one clear error line, a non-zero exit, and no results
// file left behind.
#include "EngineTestSupport.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

namespace sorvane::test {
namespace {

// One component, /World/A, with x = 1 and a recorded y = x + day. Cases either add one fault to it
// or pair it with a faulty simulation, so the error can only come from that fault.
ModelText goodModel() {
    ModelText model;
    model.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                    {{QStringLiteral("x"), QStringLiteral("1")}},
                    {recorded(QStringLiteral("y"), QStringLiteral("x + day"))});
    return model;
}

// Leaves a results file from a good run, so each failure can be seen to take it away.
void runGoodModel(const EngineScratch& scratch) {
    // A fatal assertion in a helper returns from the helper alone: the calling test goes on, with
    // the failure already recorded.
    ASSERT_EQ(scratch.run(goodModel(), SimulationText{}).exitCode, 0);
    ASSERT_TRUE(QFile::exists(resultsPath()));
}

// One faulty input. The model and the simulation are held as functions, so each is built afresh
// when its case runs. An empty list of mentions asks for no particular text, but the case must
// still give its single error line.
struct BadCase {
    const char* name;
    std::function<ModelText()> model;
    std::function<SimulationText()> simulation;
    QStringList mentions; // texts the error line must name
};

// The default simulation, for cases whose fault lies in the model. It is a named function so that
// it can be put straight into the simulation member of a case.
SimulationText plain() {
    return {};
}

// The table is built on the first call and kept, so the reference stays good for the whole loop
// over it.
const std::vector<BadCase>& badCases() {
    static const std::vector<BadCase> cases{
        {"unevaluated class",
         [] {
             ModelText m = goodModel();
             m.component(QStringLiteral("QX2DTVDD"), QStringLiteral("d"), QStringLiteral("Delay"),
                         {}, {});
             return m;
         },
         plain,
         {"QX2DTVDD", "/World/Delay"}},
        {"unevaluated class QXHTL",
         [] {
             ModelText m = goodModel();
             m.component(QStringLiteral("QXHTL"), QStringLiteral("h"), QStringLiteral("Heat"), {},
                         {});
             return m;
         },
         plain,
         {"QXHTL", "/World/Heat"}},
        {"class no model has",
         [] {
             ModelText m = goodModel();
             m.component(QStringLiteral("QXWIDGET"), QStringLiteral("w"), QStringLiteral("W"), {},
                         {});
             return m;
         },
         plain,
         {"QXWIDGET"}},
        {"dangling source",
         [] { return goodModel().wire(QStringLiteral("a.x"), QStringLiteral("nowhere")); },
         plain,
         {"/World/A/x", "nowhere"}},
        {"cycle",
         [] {
             // B's out follows its in, which is wired to A's y; y needs A's x, which is wired back
             // to B's out. Neither can be computed first, and the error has to name both
             // components.
             ModelText m = goodModel();
             m.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("b"), QStringLiteral("B"),
                         {{QStringLiteral("in"), QString()}},
                         {recorded(QStringLiteral("out"), QStringLiteral("in"))});
             m.wire(QStringLiteral("a.x"), QStringLiteral("b.out"))
                 .wire(QStringLiteral("b.in"), QStringLiteral("a.y"));
             return m;
         },
         plain,
         {"cycle", "/World/A", "/World/B"}},
        {"bad formula",
         [] {
             // The parenthesis is never closed. The error must quote the formula as well as name
             // the port it belongs to.
             ModelText m;
             m.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                         {{QStringLiteral("x"), QStringLiteral("1")}},
                         {recorded(QStringLiteral("y"), QStringLiteral("2 * (x +"))});
             return m;
         },
         plain,
         {"/World/A/y", "2 * (x +"}},
        {"unknown variable",
         [] {
             // The component has no inputs at all, so "speed" in the formula refers to nothing.
             ModelText m;
             m.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                         {}, {recorded(QStringLiteral("y"), QStringLiteral("speed * 2"))});
             return m;
         },
         plain,
         {"/World/A/y", "speed"}},
        {"bad lookup table",
         [] {
             ModelText m;
             m.component(QStringLiteral("QXLOOKUP"), QStringLiteral("l"), QStringLiteral("L"),
                         {{QStringLiteral("x"), QString()}},
                         {{{QStringLiteral("name"), QStringLiteral("y")}}},
                         {{QStringLiteral("table"), QStringLiteral("0 1 0 2")}});
             return m;
         },
         plain,
         {"/World/L", "increase"}},
        {"not a number",
         [] {
             ModelText m;
             m.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                         {{QStringLiteral("x"), QStringLiteral("lots")}},
                         {recorded(QStringLiteral("y"), QStringLiteral("x"))});
             return m;
         },
         plain,
         {"/World/A/x", "lots"}},
        {"division by zero",
         [] {
             // The formula itself is well formed; it is the value 0 of x that leaves 1 / x without
             // a finite result.
             ModelText m;
             m.component(QStringLiteral("QXEXPRESSION"), QStringLiteral("a"), QStringLiteral("A"),
                         {{QStringLiteral("x"), QStringLiteral("0")}},
                         {recorded(QStringLiteral("y"), QStringLiteral("1 / x"))});
             return m;
         },
         plain,
         {"/World/A/y", "finite"}},
        {"missing model file",
         goodModel,
         [] {
             // The model handed over with this case is good, but the document points to a file
             // name that nothing creates.
             SimulationText s;
             s.modelPath = QStringLiteral("missing-model.xml");
             return s;
         },
         {"missing-model.xml"}},
        {"stepper on no port",
         goodModel,
         [] {
             // Component A has only the ports x and y, so the path is right down to the component
             // and wrong in its last part.
             SimulationText s;
             s.stepper(QStringLiteral("/World/A/nothing"), "1", "1", "2");
             return s;
         },
         {"/World/A/nothing"}},
        {"initialization outside the grid",
         goodModel,
         [] {
             // Indices count from 0, so a first dimension of 2 allows 0 and 1, and { 2, 0 } lies
             // just past the end.
             SimulationText s;
             s.dimensions = QStringLiteral("{ 2, 1 }");
             s.initialization(QStringLiteral("/World/A/x"), QStringLiteral("{ 2, 0 }"), "3");
             return s;
         },
         {"/World/A/x"}},
        {"fractional report step",
         goodModel,
         [] {
             SimulationText s;
             s.reportStep = QStringLiteral("1.5");
             return s;
         },
         {"report step"}},
        {"zero steps per day",
         goodModel,
         [] {
             SimulationText s;
             s.stepsPerDay = QStringLiteral("0");
             return s;
         },
         {}},
        {"grid too large",
         goodModel,
         [] {
             // 100000 times 100000 is 10,000,000,000 cells, more than a 32-bit count can hold.
             SimulationText s;
             s.dimensions = QStringLiteral("{ 100000, 100000 }");
             return s;
         },
         {"grid"}},
    };
    return cases;
}

TEST(TarnelFailure, EachBadInputGivesOneErrorLineANonZeroExitAndNoResults) {
    for (const BadCase& bad : badCases()) {
        SCOPED_TRACE(bad.name);
        EngineScratch scratch;
        // The results file must exist before the bad run, or its absence afterwards would prove
        // nothing.
        runGoodModel(scratch);
        const TarnelRun run = scratch.run(bad.model(), bad.simulation());
        EXPECT_NE(run.exitCode, 0);
        // -1 stands for a crash and would pass the check for a non-zero exit above, so it is ruled
        // out separately.
        EXPECT_NE(run.exitCode, -1) << "crashed";
        const QStringList lines = run.errorLines();
        // This has to be fatal, since lines[0] is read next. It ends the whole test, so the cases
        // after a failing one are not run.
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Tarnel: error: ")))
            << lines[0].toStdString();
        for (const QString& text : bad.mentions)
            EXPECT_TRUE(lines[0].contains(text, Qt::CaseInsensitive))
                << lines[0].toStdString() << " does not mention " << text.toStdString();
        EXPECT_FALSE(QFile::exists(resultsPath()));
    }
}

TEST(TarnelFailure, CommandLineWithoutOneDocumentGivesUsageAndRemovesOldResults) {
    EngineScratch scratch;
    // No document, two documents, an option the program does not know, and an empty argument: in
    // none of them is there exactly one document to run.
    for (const QStringList& arguments : {QStringList{}, QStringList{"a.sorvane", "b.sorvane"},
                                         QStringList{"--frobnicate"}, QStringList{""}}) {
        // Repeated in each round, because the round before expects its results file to be gone.
        runGoodModel(scratch);
        const TarnelRun run = runTarnel(arguments);
        // Status 2 marks a wrong command line; the tests below expect 1 when the command line is
        // right but the document or the run is not.
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        ASSERT_EQ(run.errorLines().size(), 1);
        EXPECT_TRUE(run.errorLines()[0].startsWith(QStringLiteral("usage: Tarnel")));
        EXPECT_FALSE(QFile::exists(resultsPath()));
    }
}

// The help is the usage of a program that takes one document: it says so and ends with status 2,
// while the version is an answer.
TEST(TarnelFailure, HelpIsAUsageWithStatusTwoAndTheVersionAnAnswer) {
    // The help is looked for in the ordinary output and begins with a capital "Usage:", while the
    // refusal of a wrong command line is looked for among the error lines as "usage:".
    const TarnelRun help = runTarnel({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 2);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: Tarnel SIMULATION-DOCUMENT\n")))
        << help.out.toStdString();
    const TarnelRun version = runTarnel({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("Tarnel "))) << version.out.toStdString();
}

TEST(TarnelFailure, UnreadableSimulationDocumentIsNamed) {
    EngineScratch scratch;
    // The tag is never closed, so this file can be opened but not parsed. The other path in the
    // loop is never created, which covers the failure to open.
    const QString notXml = scratch.write(QStringLiteral("broken.sorvane"), QStringLiteral("<Sim"));
    for (const QString& path : {notXml, scratch.path(QStringLiteral("absent.sorvane"))}) {
        const TarnelRun run = runTarnel({path});
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errorLines().size(), 1);
        // The path must appear just as it was given on the command line.
        EXPECT_TRUE(run.errorLines()[0].contains(path)) << run.err.toStdString();
    }
}

TEST(TarnelFailure, AFailedOutputFileLeavesNeitherItNorTheResults) {
    EngineScratch scratch;
    runGoodModel(scratch);
    SimulationText sim;
    // The folder is never made, so the output file cannot be created in it. The model and the rest
    // of the simulation are good, which leaves this row as the one cause of the failure.
    sim.output(QStringLiteral("/World/A/y"), scratch.path(QStringLiteral("no-such-folder/y.txt")));
    const TarnelRun run = scratch.run(goodModel(), sim);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errorLines().size(), 1);
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

} // namespace
} // namespace sorvane::test

namespace sorvane::test {
namespace {

TEST(TarnelFailure, ATerminateRequestStopsTheRunAndLeavesNoFilesBehind) {
    EngineScratch scratch;
    runGoodModel(scratch);
    SimulationText sim;
    // 1,000,000 days of 100 steps make 100,000,000 steps, so that the request to terminate finds
    // the run still at work.
    sim.runLength = QStringLiteral("1000000");
    sim.stepsPerDay = QStringLiteral("100");
    sim.reportStep = QStringLiteral("100");
    sim.output(QStringLiteral("/World/A/y"), QStringLiteral("y.txt"));
    // The model and the document are written by hand here, because the check below starts from the
    // path of a finished document and not from a model and a simulation.
    scratch.write(QStringLiteral("model.xml"), goodModel().xml());
    sim.modelPath = QStringLiteral("model.xml");
    const QString document = scratch.write(QStringLiteral("long.sorvane"), sim.xml());

    // The star widens the pattern to names that merely begin with y.txt, so a partly written file
    // under a longer name counts as left behind too.
    expectTerminateLeavesNoFiles(document, "Run 1 of 1", scratch.path(QString()),
                                 QStringLiteral("y.txt*"));
}

} // namespace
} // namespace sorvane::test

namespace sorvane::test {
namespace {

// A model path that names a FIFO or a folder is refused at once: nothing is opened that could
// wait for a writer.
TEST(TarnelFailure, AModelPathThatIsNoFileIsRefusedAtOnce) {
    EngineScratch scratch;
    const QString fifo = scratch.path(QStringLiteral("fifo.xml"));
    // Mode 0600 gives the owner full access, so the refusal comes from the kind of file and not
    // from missing rights.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(scratch.path(QStringLiteral("folder.xml"))));
    for (const QString& name : {QStringLiteral("fifo.xml"), QStringLiteral("folder.xml")}) {
        SCOPED_TRACE(name.toStdString());
        SimulationText simulation;
        simulation.modelPath = name;
        scratch.write(QStringLiteral("run.sorvane"), simulation.xml());
        const TarnelRun run = runTarnel({scratch.path(QStringLiteral("run.sorvane"))});
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.errorLines().size(), 1) << run.err.toStdString();
        EXPECT_TRUE(run.errorLines()[0].contains(name)) << run.err.toStdString();
    }
}

// The run refuses a stepper whose stop lies below its start in the words the window marks the
// cell with.
TEST(TarnelFailure, AStepperStopBelowItsStartIsRefusedInTheWindowsWords) {
    EngineScratch scratch;
    SimulationText simulation;
    // The stepper starts at 3 and stops at 1.
    simulation.stepper(QStringLiteral("/World/A/x"), "3", "1", "1");
    const TarnelRun run = scratch.run(goodModel(), simulation);
    EXPECT_EQ(run.exitCode, 1);
    // Comparing the whole list checks the wording and also that no second error line follows.
    // Steppers are counted from 1 in the message.
    EXPECT_EQ(run.errorLines(), QStringList{"Tarnel: error: The Stop of stepper 1 (/World/A/x) "
                                            "lies below its Start."});
}

} // namespace
} // namespace sorvane::test
