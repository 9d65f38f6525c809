// The engine started by mpirun shares a sweep among its processes and writes exactly what one
// thread alone writes; failures and stops end the whole job as they end one process.
#include "MpiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace sorvane::test {
namespace {

// Position k here belongs to folders[k] throughout, so every list of folders needs at least as
// many entries. The arrays of copies take their size from this one, but the generated sweep lists
// its four copies by hand and has to be extended along with it.
const int processCounts[] = {1, 2, 3, 5};

// Filled by position in outcomeOf and withEachProcessCount, so reordering the members would put
// values in the wrong places.
struct Outcome {
    int exitCode = -1;
    QByteArray results;
    QByteArray output;
    QString progress; // the lines about the runs, without those about workers, processes, paths
    QString err;
};

// Keeps what must be the same for any number of processes. Of a line "Wrote x to y" only "Wrote x"
// stays, as the path differs between folders; the other lines are either kept whole or dropped by
// their prefix.
QString progressLines(const QString& out) {
    QStringList lines;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("Wrote ")))
            lines << line.section(QStringLiteral(" to "), 0, 0);
        // Progress lines come by the clock, so they differ from one run to the next.
        else if (!line.startsWith(QStringLiteral("Read ")) &&
                 !line.startsWith(QStringLiteral("Progress: ")) &&
                 !line.startsWith(QStringLiteral("The other processes sent")))
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Reads the files and then deletes them, so that a later run which writes nothing cannot be
// credited with old bytes. It has to be called right after its run, because runs outside
// withEachProcessCount share one results path.
Outcome outcomeOf(const TarnelRun& run, const QString& outputFile) {
    Outcome outcome{run.exitCode, fileBytes(resultsPath()), {}, progressLines(run.out), run.err};
    QFile::remove(resultsPath());
    if (!outputFile.isEmpty()) {
        outcome.output = fileBytes(outputFile);
        QFile::remove(outputFile);
    }
    return outcome;
}

// The reference for the comparisons: the engine started directly, without mpirun, on a single
// thread.
Outcome oneThread(const QString& document, const QString& outputFile = {}) {
    return outcomeOf(runTarnel({document}, {QStringLiteral("TARNEL_THREADS=1")}), outputFile);
}

// One job for each of `processCounts`, all at once, each in its own copy of the documents'
// folder with its own temporary directory. `document` is a name in those folders.
std::vector<Outcome> withEachProcessCount(const std::vector<const EngineScratch*>& folders,
                                          const QString& document, const QString& outputFile) {
    std::vector<MpiJobRequest> jobs;
    // The jobs run at the same time, so each needs its own TMPDIR; with a shared one they would
    // write over each other's results. The directory is made before the job that is pointed at it
    // starts.
    for (std::size_t k = 0; k < std::size(processCounts); ++k) {
        const QString tmp = folders[k]->path(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        jobs.push_back({mpiArguments(processCounts[k], {folders[k]->path(document)}),
                        {QStringLiteral("TARNEL_THREADS=2"), QStringLiteral("TMPDIR=") + tmp}});
    }
    const std::vector<TarnelRun> runs = runMpirunsTogether(jobs);
    std::vector<Outcome> outcomes;
    // Relies on the runs coming back in the order of the jobs, so that runs[k] is read together
    // with folders[k].
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const QString tmp = folders[k]->path(QStringLiteral("tmp"));
        Outcome outcome{runs[k].exitCode,
                        fileBytes(resultsPathUnder(tmp)),
                        {},
                        progressLines(runs[k].out),
                        runs[k].err};
        // The same folders serve one example after another, so results and output are removed
        // before the next round.
        QFile::remove(resultsPathUnder(tmp));
        if (!outputFile.isEmpty()) {
            outcome.output = fileBytes(folders[k]->path(outputFile));
            QFile::remove(folders[k]->path(outputFile));
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

// Meant for sweeps that succeed: the exit code is held to 0, not to that of the single thread.
// Files are compared in EXPECT_TRUE so that a difference does not print them whole, while the
// short progress text is shown on failure.
void expectSameFiles(const Outcome& one, const Outcome& many) {
    EXPECT_EQ(many.exitCode, 0) << many.err.toStdString();
    EXPECT_TRUE(many.results == one.results) << "results differ";
    EXPECT_TRUE(many.output == one.output)
        << "output file differs: " << many.output.size() << " " << one.output.size();
    EXPECT_EQ(many.progress.toStdString(), one.progress.toStdString());
}

// Noise into a delay and a formula of a stepped input, recorded and written to an output file.
ModelText noisyModel() {
    // The chain is r.u into e.x, then e.mix into d.inflow, so both the stepped a and the noise
    // reach the last component. The fixed seed makes the single-thread sweep repeatable; a process
    // that drew other numbers for a run would change the bytes.
    ModelText model;
    model
        .component(QStringLiteral("QXRANDOM"), QStringLiteral("r"), QStringLiteral("Noise"), {},
                   {recorded(QStringLiteral("u"))},
                   {{QStringLiteral("distribution"), QStringLiteral("uniform")},
                    {QStringLiteral("min"), QStringLiteral("2")},
                    {QStringLiteral("max"), QStringLiteral("5")},
                    {QStringLiteral("seed"), QStringLiteral("7")}})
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

void copyExamples(const EngineScratch& scratch) {
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const QString& name : examples.entryList(QDir::Files))
        QFile::copy(examples.filePath(name), scratch.path(name));
}

void expectEachProcessCountGivesTheBytesOfOneThread(
    const std::vector<const EngineScratch*>& folders, const QString& document,
    const QString& outputFile, const Outcome& one) {
    // All process counts have finished before the first comparison, and the trace names the count
    // whose files differ.
    const std::vector<Outcome> outcomes = withEachProcessCount(folders, document, outputFile);
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        SCOPED_TRACE(processCounts[k]);
        expectSameFiles(one, outcomes[k]);
    }
}

TEST(MpiSweep, BundledExamplesGiveTheBytesOfOneThread) {
    const EngineScratch alone;
    const EngineScratch copies[std::size(processCounts)];
    std::vector<const EngineScratch*> folders;
    copyExamples(alone);
    // Pointers are collected because the folders stay owned by the array, which outlives each call
    // that uses them.
    for (const EngineScratch& copy : copies) {
        copyExamples(copy);
        folders.push_back(&copy);
    }
    const QString output = QStringLiteral("field-yield.txt");
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const QString& name : examples.entryList({QStringLiteral("*.sorvane")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const Outcome one = oneThread(alone.path(name), alone.path(output));
        ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
        // Two empty results would compare as equal, so the reference must hold something before it
        // is used.
        ASSERT_FALSE(one.results.isEmpty());
        expectEachProcessCountGivesTheBytesOfOneThread(folders, name, output, one);
    }
}

TEST(MpiSweep, AGeneratedSweepOfHundredsOfRunsGivesTheBytesOfOneThread) {
    SimulationText sim;
    sim.runLength = QStringLiteral("20");
    sim.stepsPerDay = QStringLiteral("2");
    sim.modelPath = QStringLiteral("model.xml");
    // The first stepper gives 20 values and the second 15 (1 to 8 by 0.5), which together make the
    // 300 runs counted below.
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "20")
        .stepper(QStringLiteral("/World/Stage/delay"), "1", "0.5", "8")
        .output(QStringLiteral("/World/Calc/mix"), QStringLiteral("mix.txt"));
    const EngineScratch alone;
    const EngineScratch copies[std::size(processCounts)];
    std::vector<const EngineScratch*> folders;
    // Every folder gets identical text, but the one for the single thread is kept out of the list
    // handed to the MPI jobs.
    for (const EngineScratch* scratch : {&alone, &copies[0], &copies[1], &copies[2], &copies[3]}) {
        scratch->write(QStringLiteral("model.xml"), noisyModel().xml());
        scratch->write(QStringLiteral("sweep.sorvane"), sim.xml());
        if (scratch != &alone)
            folders.push_back(scratch);
    }

    const Outcome one = oneThread(alone.path(QStringLiteral("sweep.sorvane")),
                                  alone.path(QStringLiteral("mix.txt")));
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    // Confirms that the reference really covered the full sweep; otherwise equal files could come
    // from a sweep cut short on both sides.
    ASSERT_EQ(one.progress.count(QStringLiteral("Run ")), 300);
    ASSERT_FALSE(one.output.isEmpty());
    expectEachProcessCountGivesTheBytesOfOneThread(folders, QStringLiteral("sweep.sorvane"),
                                                   QStringLiteral("mix.txt"), one);
}

TEST(MpiSweep, TheFailureOneThreadMeetsFirstEndsTheJob) {
    // Runs with a ≥ 12 fail, each on its own day, the later runs sooner, while the runs before
    // them take their time: every process meets some, and later ones reach the writer first.
    EngineScratch scratch;
    // For a = 12 the condition first holds when day exceeds 48, so that run fails on day 49; for a
    // = 40 it needs only day 21. The run that fails first in sweep order is thus the slowest to
    // reach its failure, and day 49 tells it from the others.
    ModelText model;
    model.component(
        QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("Calc"),
        {{QStringLiteral("a"), QStringLiteral("1")}},
        {recorded(QStringLiteral("y"),
                  {{QStringLiteral("expression"), "a >= 12 && day > 60 - a ? 1 / (a - a) : a"}})});
    SimulationText sim;
    sim.runLength = QStringLiteral("3000");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "40");
    const TarnelRun alone = scratch.run(model, sim, {QStringLiteral("TARNEL_THREADS=1")});
    ASSERT_EQ(alone.exitCode, 1);
    ASSERT_EQ(alone.errorLines().size(), 1) << alone.err.toStdString();
    const QString expected = alone.errorLines()[0];
    EXPECT_TRUE(expected.contains(QStringLiteral("on day 49 "))) << expected.toStdString();

    // The same document the single-thread run used, so the error lines can be compared word for
    // word.
    const QString document = scratch.path(QStringLiteral("run.sorvane"));
    for (const int processes : {3, 5}) {
        SCOPED_TRACE(processes);
        const TarnelRun job =
            runTarnelWithMpi(processes, {document}, {QStringLiteral("TARNEL_THREADS=1")});
        // Only a nonzero code is asked for, because it is mpirun that exits here and not the
        // engine.
        EXPECT_NE(job.exitCode, 0);
        // mpirun may add lines of its own to the error output, so these are filtered out. The rest
        // must be exactly the one line of the single thread, which also rules out reports from
        // other processes.
        EXPECT_EQ(job.errorLines().filter(QStringLiteral("Tarnel:")), QStringList{expected})
            << job.err.toStdString();
        EXPECT_FALSE(QFile::exists(resultsPath()));
    }
}

TEST(MpiSweep, AProcessThatCannotPrepareItsPartEndsTheJobWithItsReason) {
    // The other processes are given a document that is not there, as on a machine without the
    // shared file system.
    EngineScratch scratch;
    scratch.write(QStringLiteral("model.xml"), noisyModel().xml());
    SimulationText sim;
    sim.modelPath = QStringLiteral("model.xml");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "6");
    const QString document = scratch.write(QStringLiteral("run.sorvane"), sim.xml());
    const QString missing = scratch.path(QStringLiteral("elsewhere/run.sorvane"));
    const QString tarnel = QStringLiteral(SORVANE_BIN_DIR "/Tarnel");
    // The ":" separates two groups of one mpirun job: rank 0 gets the real document, ranks 1 and 2
    // the missing one. --oversubscribe lets the job start on a machine with fewer slots than
    // processes.
    const TarnelRun job = runMpirun({QStringLiteral("--oversubscribe"), QStringLiteral("-np"),
                                     QStringLiteral("1"), tarnel, document, QStringLiteral(":"),
                                     QStringLiteral("-np"), QStringLiteral("2"), tarnel, missing});
    EXPECT_NE(job.exitCode, 0);
    const QStringList errors = job.errorLines().filter(QStringLiteral("Tarnel:"));
    // Two processes fail to prepare, yet one line is expected. Processes are counted from one in
    // the message, so "process 2 of 3" is rank 1, the lower of the two.
    ASSERT_EQ(errors.size(), 1) << job.err.toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Tarnel: error: process 2 of 3: on ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

TEST(MpiSweep, SlurmTasksThatMpiDoesNotJoinAreRefusedRatherThanEachDoingTheWholeSweep) {
    EngineScratch scratch;
    scratch.write(QStringLiteral("model.xml"), noisyModel().xml());
    SimulationText sim;
    sim.modelPath = QStringLiteral("model.xml");
    const QString document = scratch.write(QStringLiteral("run.sorvane"), sim.xml());
    // What srun without an MPI plug-in leaves each of its tasks: a step of three, a job of one.
    QProcess task;
    // These variables are set on a process started directly, without mpirun, so it finds itself
    // one of three Slurm tasks while MPI knows only one process.
    QProcessEnvironment environment = mpiEnvironment();
    environment.insert(QStringLiteral("SLURM_STEP_ID"), QStringLiteral("0"));
    environment.insert(QStringLiteral("SLURM_STEP_NUM_TASKS"), QStringLiteral("3"));
    environment.insert(QStringLiteral("SLURM_PROCID"), QStringLiteral("0"));
    task.setProcessEnvironment(environment);
    task.start(QStringLiteral(SORVANE_BIN_DIR "/Tarnel"), {document});
    ASSERT_TRUE(task.waitForFinished(60000));
    EXPECT_EQ(task.exitCode(), 1);
    const QString err = QString::fromUtf8(task.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("srun started 3 tasks"))) << err.toStdString();
    // A refusal must come before any results are written; otherwise each task would leave its own
    // full sweep.
    EXPECT_FALSE(QFile::exists(resultsPath()));
}

// The process of `rank` among those naming `document`, from the environment its launcher gave it.
QString processOfRank(const QString& document, int rank) {
    // The entries in environ are separated by NUL bytes and compared whole, so rank 1 does not
    // match rank 10. The launcher names the document too but is passed over unless its own
    // environment holds that entry. An empty string means no process was found.
    for (const QString& pid : processesNaming(document)) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) &&
            environ.readAll().split('\0').contains("OMPI_COMM_WORLD_RANK=" +
                                                   QByteArray::number(rank)))
            return pid;
    }
    return {};
}

TEST(MpiSweep, AProcessKilledMidwayEndsTheWholeJobWithoutResults) {
    EngineScratch scratch;
    scratch.write(QStringLiteral("model.xml"), noisyModel().xml());
    SimulationText sim;
    sim.modelPath = QStringLiteral("model.xml");
    // The runs are made long so that the job is still busy when the kill arrives; a short sweep
    // could finish first and leave its results.
    sim.runLength = QStringLiteral("100000");
    sim.stepsPerDay = QStringLiteral("24");
    sim.reportStep = QStringLiteral("24");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "32");
    const QString document = scratch.write(QStringLiteral("crash.sorvane"), sim.xml());

    QProcess launcher;
    launcher.setProcessEnvironment(mpiEnvironment({QStringLiteral("TARNEL_THREADS=2")}));
    launcher.start(QStringLiteral("mpirun"), mpiArguments(3, {document}));
    ASSERT_TRUE(launcher.waitForStarted());
    QByteArray out;
    // Output is gathered across reads because the awaited text may arrive in pieces. The loop also
    // ends when nothing comes for a minute or the launcher exits, which the assertion after it
    // tells apart from success.
    while (!out.contains("Run 1 of 32") && launcher.waitForReadyRead(60000))
        out += launcher.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Run 1 of 32")) << out.toStdString();
    const QString third = processOfRank(document, 2);
    // This guard matters: an empty string converts to 0, and kill with pid 0 signals the whole
    // process group of the test itself.
    ASSERT_FALSE(third.isEmpty());
    ::kill(pid_t(third.toInt()), SIGKILL);

    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_NE(launcher.exitCode(), 0);
    // Waits at most 50 times 100 ms, five seconds, for the processes to vanish from /proc before
    // the final check.
    for (int i = 0; i < 50 && !processesNaming(document).isEmpty(); ++i)
        QThread::msleep(100);
    EXPECT_EQ(processesNaming(document), QStringList());
    // Files kept for resuming may stay after a crash, so they are left out of the comparison;
    // anything else in the results folder fails the test.
    EXPECT_EQ(filesButResumeOnes(QFileInfo(resultsPath()).path()), QStringList());
}

TEST(MpiSweep, ATerminateRequestToTheLauncherStopsEveryProcessAndLeavesNothing) {
    EngineScratch scratch;
    scratch.write(QStringLiteral("model.xml"), noisyModel().xml());
    SimulationText sim;
    sim.modelPath = QStringLiteral("model.xml");
    sim.runLength = QStringLiteral("100000");
    sim.stepsPerDay = QStringLiteral("24");
    sim.reportStep = QStringLiteral("24");
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "32");
    // Unlike the test of the killed process, this one also asks for an output file, so that the
    // cleaning up beside the document can be checked at the end.
    sim.output(QStringLiteral("/World/Calc/mix"), QStringLiteral("mix.txt"));
    const QString document = scratch.write(QStringLiteral("long.sorvane"), sim.xml());

    QProcess launcher;
    launcher.setProcessEnvironment(mpiEnvironment({QStringLiteral("TARNEL_THREADS=2")}));
    launcher.start(QStringLiteral("mpirun"), mpiArguments(3, {document}));
    ASSERT_TRUE(launcher.waitForStarted());
    QByteArray out;
    while (!out.contains("Run 1 of 32") && launcher.waitForReadyRead(60000))
        out += launcher.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Run 1 of 32")) << out.toStdString();
    // The launcher and its three engines.
    EXPECT_EQ(processesNaming(document).size(), 4);

    // On Unix this sends SIGTERM to the launcher alone; the engines have to learn of the stop
    // through it.
    launcher.terminate();
    ASSERT_TRUE(launcher.waitForFinished(30000));
    EXPECT_NE(launcher.exitCode(), 0);
    // The launcher reaps its processes before it exits; a moment's grace for the kernel.
    for (int i = 0; i < 50 && !processesNaming(document).isEmpty(); ++i)
        QThread::msleep(100);
    EXPECT_EQ(processesNaming(document), QStringList());
    EXPECT_EQ(filesButResumeOnes(QFileInfo(resultsPath()).path()), QStringList());
    // The trailing * also catches partly written files whose names begin with mix.txt.
    EXPECT_EQ(QDir(scratch.path(QString())).entryList({QStringLiteral("mix.txt*")}, QDir::Files),
              QStringList());
}

} // namespace
} // namespace sorvane::test
