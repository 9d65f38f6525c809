/*
 * Runs the real engine, or shell scripts around it or in its place, through RunControl on copies
 * of the example documents, and checks what RunResults then holds. A test builds a Window, starts
 * a run, turns the event loop until the run ends, and then looks at the outcome, rows, log, alerts
 * and files on disk. The fixture supplies a fresh directory of examples and finds the run
 * directories, which lie outside it, by a hash of the document's path. The last tests repeat this
 * with the engine started as four processes by mpirun.
 */
#include "run/RunResults.h"

#include "RunControlFakes.h"
#include "common/PrivateDirectory.h"
#include "run/EngineLaunch.h"
#include "run/LaunchedRun.h"
#include "run/RunControl.h"
#include "run/RunFolder.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The macro is joined to "/Tarnel" as adjacent string literals, so the build has to define it with
// its quotes.
QString enginePath() {
    return QStringLiteral(SORVANE_BIN_DIR "/Tarnel");
}

// An engine's output and exit reach the run control as events on this thread, so waiting has to
// turn the event loop; a plain sleep would never see a run end. The final call of `done` decides
// the result, also after the deadline.
bool spinUntil(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The pattern has to cover the whole text, so "Aborted after 1.0 s" does not match a line that
// goes on after it. The dot also takes line breaks, for messages of several lines.
bool matches(const QString& text, const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// One document window's run as the run control drives it: the document's file, its controls,
// the real results and the real engine (or a script standing in for a broken one).
struct Window {
    Window(const QString& documentPath, QString engine) : engine(std::move(engine)) {
        document.path = documentPath;
        results = std::make_unique<RunResults>(alerts);
        control = std::make_unique<RunControl>(document, view, *results, alerts);
        // The locator reads the member each time it is called, not a copy of the path, so a test
        // can change `engine` between two runs. It holds `this`, so a Window must stay where it
        // was built.
        control->setEngineLocator([this]() -> std::optional<QString> { return this->engine; });
    }
    // Waits for the view as well as the state, so the checks that follow see the window at rest.
    // False means that 30 seconds went by first.
    bool runEnds() {
        return spinUntil([this] { return control->state() == RunState::Idle && !view.animating; });
    }
    uint32_t rows() const { return results->nRowsOfData(); }
    // The variables stand in the order of the results' label columns, with the day last: a pump
    // run of 30 days gives "30". Without results the string is empty.
    QString lastDay() const {
        const auto& list = results->independentVariables();
        return list ? QString::number(list->variables.back().stop()) : QString();
    }

    QString engine;
    FakeRunDocument document;
    FakeRunView view;
    ScriptedAlertPresenter alerts;
    std::unique_ptr<RunResults> results;
    // Declared last so that it is destroyed first, while the document, view, results and alerts it
    // was built with still exist.
    std::unique_ptr<RunControl> control;
};

// The members are public because the scenario lambdas use them through a RealEngineRunTest
// reference, which C++ does not allow for protected members, even from a test derived from this
// class.
class RealEngineRunTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(enginePath())) << "build the Tarnel target first";
        const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
        for (const QString& name :
             {QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml"),
              QStringLiteral("crop-sweep.sorvane"), QStringLiteral("crop-model.xml")})
            ASSERT_TRUE(QFile::copy(examples.filePath(name), dir.filePath(name)));
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The pump example with another run length (30 in the example) written to its file.
    void setRunLength(const QString& document, int days) {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // Looks for the literal 30, so it works once on a fresh copy of the example. On a file
        // whose length was already changed nothing is found, and the same text is written back.
        text.replace(QByteArrayLiteral("<RunLength>30</RunLength>"),
                     QByteArrayLiteral("<RunLength>") + QByteArray::number(days) +
                         QByteArrayLiteral("</RunLength>"));
        ASSERT_TRUE(writeTestFile(document, text));
    }

    // A script standing in for the engine; `body` may call the real one as "$REAL".
    QString script(const QString& name, const QString& body) {
        // The single quotes keep an engine path with spaces in one piece. The check is an EXPECT
        // because ASSERT returns without a value, which does not compile in a function that
        // returns a QString.
        const QString file = path(name);
        EXPECT_TRUE(writeTestFile(file, "#!/bin/sh\nREAL='" + enginePath().toUtf8() + "'\n" +
                                            body.toUtf8() + "\n"));
        // The shell has to read the script and the system has to be allowed to start it, so the
        // owner needs both permissions.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }

    // The run directories of this test's documents, but those of runs that stopped part-way,
    // which stay to be resumed.
    QStringList runDirectories() const {
        const auto privateDirectory = PrivateDirectory::path();
        if (!privateDirectory)
            return {};
        QStringList found;
        const QDir runs(*privateDirectory + QStringLiteral("/runs"));
        for (const QString& document :
             {path(QStringLiteral("pump.sorvane")), path(QStringLiteral("crop-sweep.sorvane"))}) {
            // A run directory is named by the SHA-1 of the document's encoded path in hex, a dash
            // and a suffix. The hash is of the path's spelling, so the path here has to be written
            // exactly as it was given to the Window.
            const QString digest = QString::fromLatin1(
                QCryptographicHash::hash(QFile::encodeName(document), QCryptographicHash::Sha1)
                    .toHex());
            for (const QString& name :
                 runs.entryList({digest + QStringLiteral("-*")}, QDir::Dirs)) {
                // A journal marks a run that stopped part-way; its directory is left out of the
                // list.
                if (!QFile::exists(PrivateDirectory::nominalPathUnder(runs.filePath(name)) +
                                   QStringLiteral("/Tarnel.journal")))
                    found << name;
            }
        }
        return found;
    }
    void TearDown() override {
        // The directories of stopped runs do not lie in `dir`, so they would outlast the test if
        // they were not removed here. The test's Window objects are locals of its body and are
        // gone by now.
        RunFolder::removeStoppedRuns(path(QStringLiteral("pump.sorvane")));
        RunFolder::removeStoppedRuns(path(QStringLiteral("crop-sweep.sorvane")));
    }

    QTemporaryDir dir;
};

// Each scenario starts from a finished run of the pump example (90 rows: 3 rates × 30 days), so
// that what a later run leaves of those results shows.
TEST_F(RealEngineRunTest, RunScenarios) {
    struct Expect {
        RunControl::Outcome outcome;
        QString closing;   // the closing line, as a pattern
        uint32_t rows;     // the rows of the results on show afterwards
        QString lastDay;   // the day variable's last value
        QString alert;     // the one alert expected, or none
        bool previousNote; // the results are labelled as the previous run's
    };
    struct Scenario {
        const char* name;
        std::function<void(RealEngineRunTest&, Window&)> act;
        Expect expect;
    };
    const QString finished = QStringLiteral("Finished in \\d+\\.\\d s: ");
    const QString failed = QStringLiteral("Failed after \\d+\\.\\d s: ");
    const QString stopped = QStringLiteral("Aborted after \\d+\\.\\d s");
    const Scenario scenarios[] = {
        {"Don't Save with the run length edited runs and reads the file as saved",
         [](RealEngineRunTest&, Window& w) {
             w.document.edited = true; // run length 45 in the window, 30 on disk
             // The answer has to be waiting before runSimulation() asks about the unsaved changes;
             // 2 picks Don't Save.
             w.alerts.answerWith(2);
             w.control->runSimulation();
             ASSERT_TRUE(w.runEnds());
             EXPECT_TRUE(w.view.status.contains(RunControl::lastSavedNote()));
         },
         {RunControl::Outcome::Finished, finished + "90 rows, 2 outputs", 90, "30", {}, false}},
        {"a save during the run does not change what its results are read with",
         [](RealEngineRunTest& t, Window& w) {
             // Runs the real engine to its end, creates a ".done" file beside the script, then
             // waits for a ".go" file before it passes on the engine's status. In between, the
             // engine has done its work but the run is not over, which is the moment the test
             // needs.
             w.engine = t.script(QStringLiteral("held-engine"),
                                 QStringLiteral("\"$REAL\" \"$@\"; status=$?; touch \"$0.done\"; "
                                                "while [ ! -e \"$0.go\" ]; do sleep 0.02; done; "
                                                "exit $status"));
             w.control->runSimulation();
             ASSERT_TRUE(spinUntil([&] { return QFile::exists(w.engine + ".done"); }));
             // Were the results read with the file as it is now, 3 rates × 45 days would ask for
             // 135 rows in place of the 90 expected.
             t.setRunLength(w.document.path, 45); // saved while the engine still runs
             ASSERT_TRUE(writeTestFile(w.engine + ".go", {}));
             ASSERT_TRUE(w.runEnds());
         },
         {RunControl::Outcome::Finished, finished + "90 rows, 2 outputs", 90, "30", {}, false}},
        {"a run replaced by a new one ends stopped, quietly, and the new one finishes",
         [](RealEngineRunTest& t, Window& w) {
             const QString real = w.engine;
             // With exec, sleep takes over the shell's own process, so ending that one process
             // leaves no child sleeping on.
             w.engine = t.script(QStringLiteral("slow-engine"),
                                 QStringLiteral("echo working; exec sleep 30"));
             w.control->runSimulation();
             ASSERT_TRUE(spinUntil([&] { return w.view.status.contains("working"); }));
             QString endOfOld;
             // The old run ends inside the second runSimulation() call, so its log is copied from
             // the signal. Disconnecting right after that call keeps the new run's end from
             // overwriting the copy.
             const auto connection = QObject::connect(w.control.get(), &RunControl::runEnded,
                                                      [&] { endOfOld = w.view.status; });
             w.engine = real;
             // The new run gives 3 rates × 20 days = 60 rows, which tells its results from the
             // first run's 90.
             t.setRunLength(w.document.path, 20);
             w.control->runSimulation();
             QObject::disconnect(connection);
             EXPECT_TRUE(matches(endOfOld, "working\nAborted after \\d+\\.\\d s\n"))
                 << endOfOld.toStdString();
             ASSERT_TRUE(w.runEnds());
         },
         {RunControl::Outcome::Finished, finished + "60 rows, 2 outputs", 60, "20", {}, false}},
        {"the engine failing keeps the previous results, labelled, and says why",
         [](RealEngineRunTest& t, Window& w) {
             // The first run has already read the model; the engine starts again and finds it
             // gone.
             QFile::remove(t.path(QStringLiteral("pump-model.xml")));
             w.control->runSimulation();
             ASSERT_TRUE(w.runEnds());
             ASSERT_EQ(w.alerts.requests().size(), 1);
             EXPECT_TRUE(w.alerts.requests().first().informativeText.contains(
                 QStringLiteral("cannot read the model document")))
                 << w.alerts.requests().first().informativeText.toStdString();
         },
         {RunControl::Outcome::Failed, failed + "cannot read the model document .*pump-model.xml.*",
          90, "30", RunControl::runFailedMessage(), true}},
        {"a document that is not XML fails in plain words",
         [](RealEngineRunTest&, Window& w) {
             ASSERT_TRUE(writeTestFile(w.document.path, "not a document"));
             w.control->runSimulation();
             ASSERT_TRUE(w.runEnds());
         },
         {RunControl::Outcome::Failed, failed + ".+", 90, "30", RunControl::runFailedMessage(),
          true}},
        {"a stopped run reads nothing and keeps the previous results, labelled",
         [](RealEngineRunTest& t, Window& w) {
             // Long enough for the run to be caught under way. The 3 in "Run 1 of 3" is the number
             // of rates, not of days.
             t.setRunLength(w.document.path, 3000000);
             w.control->runSimulation();
             ASSERT_TRUE(spinUntil([&] { return w.view.status.contains("Run 1 of 3"); }));
             // The run is under way, so this call stops it. Nothing waits afterwards: the loop
             // below expects the state to be idle and the outcome set as soon as it returns.
             w.control->runOrStop();
         },
         {RunControl::Outcome::Stopped, stopped, 90, "30", {}, true}},
        {"leading labels of another engine's naming are read all the same",
         [](RealEngineRunTest& t, Window& w) {
             // The header "row, /World/Pump/rate, day, flow, pressure" becomes "n, rate, time, …".
             w.engine = t.script(
                 QStringLiteral("renaming-engine"),
                 QStringLiteral(
                     "\"$REAL\" \"$@\" || exit $?; f=\"$TMPDIR/sorvane-$(id -u)/Tarnel.txt\"; "
                     "sed '1s|^row\t/World/Pump/rate\tday\t|n\trate\ttime\t|' \"$f\" "
                     "> \"$f.new\" && mv \"$f.new\" \"$f\" && head -1 \"$f\""));
             w.control->runSimulation();
             ASSERT_TRUE(w.runEnds());
             EXPECT_TRUE(w.view.status.contains(QStringLiteral("n\trate\ttime\t")))
                 << w.view.status.toStdString();
         },
         {RunControl::Outcome::Finished, finished + "90 rows, 2 outputs", 90, "30", {}, false}},
        {"no results file after a good exit gives File Not Found",
         [](RealEngineRunTest& t, Window& w) {
             // Exits with 0 but writes no results, so the failure has to come from reading them
             // and not from the engine's status.
             w.engine = t.script(QStringLiteral("forgetful-engine"), QStringLiteral("echo done"));
             w.control->runSimulation();
             ASSERT_TRUE(w.runEnds());
         },
         {RunControl::Outcome::Failed, failed + "the results file .*Tarnel.txt was not found", 90,
          "30", QStringLiteral("File Not Found"), true}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // QFile::copy does not overwrite, and an earlier scenario may have changed or removed
        // these files, so they go before fresh copies are made.
        QFile::remove(path(QStringLiteral("pump.sorvane")));
        QFile::remove(path(QStringLiteral("pump-model.xml")));
        const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
        for (const QString& name :
             {QStringLiteral("pump.sorvane"), QStringLiteral("pump-model.xml")})
            ASSERT_TRUE(QFile::copy(examples.filePath(name), path(name)));

        // Built anew for each scenario and destroyed at the end of the pass, which also lets go of
        // its run directory. The check after the loop depends on that.
        Window window(path(QStringLiteral("pump.sorvane")), enginePath());
        window.control->runSimulation();
        ASSERT_TRUE(window.runEnds());
        ASSERT_EQ(window.rows(), 90u);
        // Kept for the end of the pass: a finished run has to have replaced this file, while after
        // another outcome it has to be the one still on show.
        const QString firstResults = window.results->resultsPath();
        ASSERT_TRUE(QFile::exists(firstResults));

        scenario.act(*this, window);
        // An ASSERT that fails in a scenario only returns from its lambda, so the test has to ask
        // here whether to go on.
        if (HasFatalFailure())
            return;
        const Expect& e = scenario.expect;
        EXPECT_EQ(window.control->lastOutcome(), e.outcome);
        EXPECT_TRUE(matches(window.control->closingLine(), e.closing))
            << window.control->closingLine().toStdString();
        EXPECT_TRUE(window.view.status.endsWith(window.control->closingLine() + "\n"));
        // The three controls show one state: idle, Run.
        EXPECT_EQ(window.control->state(), RunState::Idle);
        EXPECT_EQ(window.view.buttonText(), QStringLiteral("Run"));
        EXPECT_EQ(window.rows(), e.rows);
        EXPECT_EQ(window.lastDay(), e.lastDay);
        // An ASSERT, as the next checks dereference the pointer.
        ASSERT_TRUE(window.results->simulationData() != nullptr);
        EXPECT_EQ(window.results->simulationData()->nRowsOfData, e.rows);
        EXPECT_TRUE(window.results->simulationData()->isComplete());
        EXPECT_EQ(window.view.resultsNote,
                  e.previousNote ? RunControl::previousResultsNote() : QString());
        // An empty `alert` still allows the question about unsaved changes, which the Don't Save
        // scenario brings up.
        if (e.alert.isEmpty()) {
            EXPECT_TRUE(window.alerts.requests().isEmpty() ||
                        window.alerts.requests().first().messageText ==
                            RunControl::unsavedChangesMessage());
        } else {
            ASSERT_FALSE(window.alerts.requests().isEmpty());
            EXPECT_EQ(window.alerts.requests().last().messageText, e.alert);
        }
        // Which files exist: the results on show, in the one run directory left; a run that
        // did not finish took its directory with it.
        EXPECT_TRUE(QFile::exists(window.results->resultsPath()));
        // The first run and the scenario's runs each had a directory, so a count of 1 shows that
        // the others were removed.
        EXPECT_EQ(runDirectories().size(), 1) << runDirectories().join(", ").toStdString();
        if (e.outcome == RunControl::Outcome::Finished)
            EXPECT_FALSE(QFile::exists(firstResults)); // the previous run's directory went
        else
            EXPECT_EQ(window.results->resultsPath(), firstResults);
    }
    // Closing the document lets the last run's directory go: nothing is left behind.
    EXPECT_TRUE(runDirectories().isEmpty()) << runDirectories().join(", ").toStdString();
}

TEST_F(RealEngineRunTest, TwoDocumentsRunningAtOnceKeepToTheirOwnFiles) {
    Window pump(path(QStringLiteral("pump.sorvane")), enginePath());
    Window crop(path(QStringLiteral("crop-sweep.sorvane")), enginePath());
    pump.control->runSimulation();
    // The first engine is still at work when this one starts. Both runs are served by the same
    // event loop, so waiting for the pump run also moves the crop run on.
    crop.control->runSimulation();
    ASSERT_TRUE(pump.runEnds());
    ASSERT_TRUE(crop.runEnds());
    EXPECT_EQ(pump.control->lastOutcome(), RunControl::Outcome::Finished);
    EXPECT_EQ(crop.control->lastOutcome(), RunControl::Outcome::Finished);
    EXPECT_NE(pump.results->resultsPath(), crop.results->resultsPath());
    EXPECT_EQ(pump.rows(), 90u);
    // The crop sweep has to give another number of rows than 90, or equal counts could hide one
    // window reading the other's file.
    EXPECT_NE(crop.rows(), 90u);

    // Stopping a run of one leaves the other's results and files alone.
    const QString pumpResults = pump.results->resultsPath();
    crop.control->runSimulation();
    // The test turns no event loop between start and stop, so this also covers a stop before any
    // of the engine's output has been handled.
    crop.control->abortSimulation();
    EXPECT_TRUE(QFile::exists(pumpResults));
    EXPECT_EQ(pump.rows(), 90u);
}

TEST_F(RealEngineRunTest, SweptStepperGivesOneRowPerCombination) {
    Window crop(path(QStringLiteral("crop-sweep.sorvane")), enginePath());
    crop.control->runSimulation();
    ASSERT_TRUE(crop.runEnds());
    const auto& independent = crop.results->independentVariables();
    ASSERT_TRUE(independent.has_value());
    // The sweep writes a row for each combination, so the rows are the product of the steps of the
    // variables. For the pump example that is 3 rates × 30 days = 90.
    uint32_t product = 1;
    for (const IndependentVariable& variable : independent->variables)
        product *= variable.stridesPerCycle();
    // With a single variable the product would say nothing about combinations.
    EXPECT_GT(independent->variables.size(), 1u);
    EXPECT_EQ(crop.rows(), product);
    EXPECT_FALSE(crop.results->dependentVariables().empty());
    // The columns of the data are the outputs alone; the label columns, such as the row number and
    // the day, are not among them.
    EXPECT_EQ(crop.results->simulationData()->nColumns, crop.results->dependentVariables().size());
}

TEST_F(RealEngineRunTest, LongRunTellsItsProgressAFewTimesNotOncePerChunk) {
    setRunLength(path(QStringLiteral("pump.sorvane")), 3000000);
    Window pump(path(QStringLiteral("pump.sorvane")), enginePath());
    pump.control->runSimulation();
    // Waits up to a minute for the first report. The run is long enough that this one comes
    // part-way, hence a value strictly between 0 and 1.
    ASSERT_TRUE(spinUntil([&] { return pump.view.progressUpdates > 0; }, 60000));
    EXPECT_GT(pump.view.progress, 0.0);
    EXPECT_LT(pump.view.progress, 1.0);
    EXPECT_TRUE(pump.view.progressText.contains(QStringLiteral("elapsed")));
    pump.control->abortSimulation();
    // Each run is announced once, however many chunks its lines are written in.
    EXPECT_EQ(pump.view.status.count(QStringLiteral("Run 1 of 3")), 1);
}

TEST_F(RealEngineRunTest, ResultsInADirectoryOpenToOthersAreRefused) {
    Window pump(path(QStringLiteral("pump.sorvane")), enginePath());
    // The real engine finishes well, and only then is the run's directory opened to group and
    // others with mode 755. The engine's part of the run is thus good, and it is reading the
    // results that has to fail.
    pump.engine = script(QStringLiteral("opening-engine"),
                         QStringLiteral("\"$REAL\" \"$@\" && chmod 755 \"$TMPDIR\""));
    pump.control->runSimulation();
    ASSERT_TRUE(pump.runEnds());
    EXPECT_EQ(pump.control->lastOutcome(), RunControl::Outcome::Failed);
    EXPECT_TRUE(pump.control->closingLine().contains(QStringLiteral("open to other users")))
        << pump.control->closingLine().toStdString();
    // This window has had no earlier run, so there are no previous results that could be kept on
    // show.
    EXPECT_FALSE(pump.results->hasResults());
}

// The engine as a job of four processes started by mpirun, as the launch preference asks.
class MpiRunTest : public RealEngineRunTest {
protected:
    // The variables are set in the test process itself and inherited by the engines it starts, so
    // they have to be in place before a run.
    void SetUp() override {
        RealEngineRunTest::SetUp();
        // Root may start the processes here; the MPI library's own leaks at exit are not ours.
        qputenv("OMPI_ALLOW_RUN_AS_ROOT", "1");
        qputenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1");
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        qputenv("TARNEL_THREADS", "2");
    }
    void TearDown() override {
        // The environment belongs to the whole test process, so the variables are removed to keep
        // them from engines started by later tests.
        for (const char* name : {"OMPI_ALLOW_RUN_AS_ROOT", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM",
                                 "ASAN_OPTIONS", "TARNEL_THREADS"})
            qunsetenv(name);
        RealEngineRunTest::TearDown();
    }

    // Sets how the window's next run is started. --oversubscribe lets mpirun start four processes
    // on a machine with fewer cores, and --bind-to none leaves them free to move between cores.
    // The lambda holds its own copy of `launch`, which ends with this function.
    static void launchWithFourProcesses(Window& window) {
        EngineLaunch launch;
        launch.where = EngineLaunch::Where::LaunchCommand;
        launch.launchCommand = QStringLiteral("mpirun --oversubscribe --bind-to none");
        launch.processes = 4;
        window.control->setEngineLaunch([launch] { return launch; });
    }

    // The processes whose command line names `argument`.
    static int processesNaming(const QString& argument) {
        // Reads /proc, so this works on Linux. A command line is stored there with a zero byte
        // after each argument; comparing whole arguments keeps a longer path that merely contains
        // this one from being counted. Entries such as "self" turn into 0 and are skipped, and a
        // process that ends meanwhile simply fails to open.
        int found = 0;
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid.toUInt() != 0 && cmdline.open(QIODevice::ReadOnly) &&
                cmdline.readAll().split('\0').contains(argument.toLocal8Bit()))
                ++found;
        }
        return found;
    }
};

TEST_F(MpiRunTest, AJobOfFourProcessesGivesTheResultsOfOneProcess) {
    Window crop(path(QStringLiteral("crop-sweep.sorvane")), enginePath());
    crop.control->runSimulation();
    ASSERT_TRUE(crop.runEnds());
    ASSERT_EQ(crop.control->lastOutcome(), RunControl::Outcome::Finished)
        << crop.view.status.toStdString();
    // Kept from the run in one process, because the next finished run replaces what the results
    // hold.
    const auto alone = crop.results->simulationData();

    launchWithFourProcesses(crop);
    crop.control->runSimulation();
    ASSERT_TRUE(crop.runEnds());
    EXPECT_TRUE(crop.alerts.requests().isEmpty());
    // Equal values alone would not show that the launch setting was followed; this line of the log
    // does.
    EXPECT_TRUE(crop.view.status.contains(QStringLiteral("in 4 processes")))
        << crop.view.status.toStdString();
    EXPECT_EQ(crop.control->lastOutcome(), RunControl::Outcome::Finished)
        << crop.view.status.toStdString();
    ASSERT_TRUE(alone != nullptr);
    ASSERT_TRUE(crop.results->simulationData() != nullptr);
    EXPECT_TRUE(crop.results->simulationData()->isComplete());
    // Compares the values in order, so rows worked out by four processes have to end up where a
    // single process puts them.
    EXPECT_EQ(crop.results->simulationData()->values, alone->values);
}

TEST_F(MpiRunTest, StoppingAJobMidwayLeavesNoProcessAndNoResults) {
    const QString document = path(QStringLiteral("crop-sweep.sorvane"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Relies on the example's run length being 120. The new length keeps the job busy while its
    // processes are counted and then stopped.
    text.replace("<RunLength>120</RunLength>", "<RunLength>2000000</RunLength>");
    ASSERT_TRUE(writeTestFile(document, text));
    Window crop(document, enginePath());
    launchWithFourProcesses(crop);

    // Starts the run, as the control is idle; the same call further down stops it.
    crop.control->runOrStop();
    ASSERT_TRUE(
        spinUntil([&] { return crop.view.status.contains(QStringLiteral("Run 1 of 12")); }, 60000))
        << crop.view.status.toStdString();
    // The launcher and its four engines.
    EXPECT_EQ(processesNaming(document), 5);

    crop.control->runOrStop(); // Stop
    EXPECT_EQ(crop.control->lastOutcome(), RunControl::Outcome::Stopped);
    EXPECT_TRUE(crop.view.status.endsWith(crop.control->closingLine() + "\n"));
    // The outcome is set as soon as the stop returns, but the processes may take a while to go.
    // This waits up to 100 × 100 ms, so 10 seconds, and leaves early once none is found.
    for (int i = 0; i < 100 && processesNaming(document) > 0; ++i)
        QThread::msleep(100);
    EXPECT_EQ(processesNaming(document), 0);
    EXPECT_FALSE(crop.results->hasResults());
    // Directories with a journal are not in this list, so one kept for resuming the stopped run
    // does not count here; TearDown() removes it.
    EXPECT_TRUE(runDirectories().isEmpty()) << runDirectories().join(", ").toStdString();
    EXPECT_FALSE(crop.control->isRunning());
}

} // namespace
