// A sweep of an MPI job that lost a process goes on, resumed under MPI or in one process, to the
// bytes of a sweep never stopped.
#include "MpiTestSupport.h"
#include "ResumeTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace sorvane::test {
namespace {

// The noise is seeded, so two whole sweeps agree to the byte. As mix adds the noise to the stepped
// a, a resumed run that drew different numbers would change the recorded values.
ModelText noisyModel() {
    ModelText model;
    model
        .component(QStringLiteral("QXRANDOM"), QStringLiteral("r"), QStringLiteral("Noise"), {},
                   {recorded(QStringLiteral("u"))},
                   {{QStringLiteral("distribution"), QStringLiteral("normal")},
                    {QStringLiteral("seed"), QStringLiteral("3")}})
        .component(QStringLiteral("QXEXPRESSION"), QStringLiteral("e"), QStringLiteral("Calc"),
                   {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("x"), QString()}},
                   {recorded(QStringLiteral("mix"), {{QStringLiteral("expression"), "a + x"}})})
        .wire(QStringLiteral("e.x"), QStringLiteral("r.u"));
    return model;
}

TEST(MpiResume, AJobThatLostAProcessGoesOnToTheSameBytes) {
    EngineScratch scratch;
    SimulationText sim;
    sim.modelPath = QStringLiteral("model.xml");
    sim.runLength = QStringLiteral("100");
    sim.stepsPerDay = QStringLiteral("4");
    // Steps a from 1 to 80 by 1, which makes 80 runs.
    sim.stepper(QStringLiteral("/World/Calc/a"), "1", "1", "80");
    sim.output(QStringLiteral("/World/Calc/mix"), QStringLiteral("mix.txt"));
    const QString document = writeDocuments(scratch, noisyModel().xml(), sim.xml());
    // The uninterrupted sweep gives the reference bytes for both cases. The check that it is not
    // empty keeps two missing results from counting as equal.
    const Files whole = runWhole(scratch, document, {QStringLiteral("TARNEL_THREADS=1")});
    ASSERT_FALSE(whole.results.isEmpty());

    struct Case {
        const char* name;
        int resumeProcesses; // 0: one process without MPI
    };
    for (const Case c : {Case{"resumed under MPI", 3}, Case{"resumed in one process", 0}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so the second cannot pick up what the first left to
        // resume from.
        const QString tmp = freshTemporaryDirectory(scratch, QString::fromLatin1(c.name));
        const QStringList environment{QStringLiteral("TMPDIR=") + tmp,
                                      QStringLiteral("TARNEL_THREADS=1"),
                                      QStringLiteral("TARNEL_CHECKPOINT_INTERVAL_MS=0")};
        // One engine process of the job (never the launcher), whichever is found last, is
        // killed outright.
        const auto killAnEngine = [&](qint64) {
            // The launcher's command line names the document too, so the list is narrowed by the
            // process name in /proc. The kernel ends that name with a newline, hence the trimming.
            // A process that has gone in the meantime cannot be opened and is dropped as well.
            QStringList ranks = processesNaming(document);
            ranks.removeIf([](const QString& pid) {
                QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
                return !comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "Tarnel";
            });
            // This assertion leaves only the lambda, not the test, but it must stand before
            // back(), which is undefined on an empty list.
            ASSERT_FALSE(ranks.isEmpty());
            ::kill(pid_t(ranks.back().toLongLong()), SIGKILL);
        };
        // The number 8 lies well below the 80 runs, so that some work is done and much is left
        // when the process dies.
        const Interrupted lost =
            interruptAtRun(QStringLiteral("mpirun"), mpiArguments(3, {document}), environment, 8,
                           SIGKILL, killAnEngine);
        ASSERT_TRUE(lost.interrupted) << lost.out.toStdString();
        // A job that lost a process must not leave a results file that looks finished.
        EXPECT_FALSE(QFile::exists(resultsFileUnder(tmp)));

        // The same TMPDIR is kept on purpose: the resumed sweep has to find there what the broken
        // job left.
        const QStringList resume = environment + QStringList{QStringLiteral("TARNEL_RESUME=1")};
        const TarnelRun resumed = c.resumeProcesses > 0
                                      ? runTarnelWithMpi(c.resumeProcesses, {document}, resume)
                                      : runTarnel({document}, resume);
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
        // The rank may go before the writer has all runs, or after.
        EXPECT_TRUE(resumed.out.contains(QStringLiteral("\nResumed ")))
            << resumed.out.toStdString();
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
        EXPECT_TRUE(fileBytes(resultsFileUnder(tmp)) == whole.results);
        EXPECT_TRUE(fileBytes(scratch.path(QStringLiteral("mix.txt"))) == whole.output);
    }
}

} // namespace
} // namespace sorvane::test
