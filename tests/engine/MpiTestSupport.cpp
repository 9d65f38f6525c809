/*
 * Starts the built engine under mpirun for the tests and gathers each job's exit code, output and
 * errors in a TarnelRun. A command line from mpiArguments, or one a test wrote itself, goes to
 * runMpirun or runMpirunsTogether, and both give the process the settings of mpiEnvironment before
 * they start it. Both block until their jobs have ended or a wait of two minutes has run out. The
 * remaining helpers serve checks around a job: where its results lie, and which processes still
 * carry an argument.
 */
#include "MpiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

#include <unistd.h>

namespace sorvane::test {

QStringList mpiArguments(int processes, const QStringList& tarnelArguments) {
    // mpirun takes its own options before the program's name; what follows the binary is handed to
    // the engine, so tarnelArguments must stay last.
    return QStringList{QStringLiteral("--oversubscribe"),
                       QStringLiteral("--bind-to"),
                       QStringLiteral("none"),
                       QStringLiteral("-np"),
                       QString::number(processes),
                       QStringLiteral(SORVANE_BIN_DIR "/Tarnel")} +
           tarnelArguments;
}

QProcessEnvironment mpiEnvironment(const QStringList& environment) {
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    settings.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    settings.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    // The MPI library's own allocations outlive its unloaded plug-ins, where no suppression can
    // name them.
    settings.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Added last, so a test's setting replaces one of the same name from above. Only the first '='
    // divides: "A=b=c" sets A to "b=c".
    for (const QString& setting : environment)
        settings.insert(setting.section(QLatin1Char('='), 0, 0),
                        setting.section(QLatin1Char('='), 1));
    return settings;
}

TarnelRun runMpirun(const QStringList& arguments, const QStringList& environment) {
    QProcess process;
    process.setProcessEnvironment(mpiEnvironment(environment));
    process.start(QStringLiteral("mpirun"), arguments);
    TarnelRun run;
    // The wait also fails when mpirun could not be started, so that case ends with the same
    // message.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone before QProcess is destroyed.
        process.waitForFinished();
        run.err = QStringLiteral("mpirun did not finish");
        return run;
    }
    // exitCode() means something only after a normal exit; a launcher ended by a signal gives -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

std::vector<TarnelRun> runMpirunsTogether(const std::vector<MpiJobRequest>& jobs) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const MpiJobRequest& job : jobs) {
        // A QProcess can be neither copied nor moved, so the vector holds pointers to them.
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(mpiEnvironment(job.environment));
        // start() does not wait for the job, so the jobs overlap; all are started before the first
        // is waited for.
        processes.back()->start(QStringLiteral("mpirun"), job.arguments);
    }
    std::vector<TarnelRun> runs(jobs.size());
    // runs[i] belongs to jobs[i]. Each wait has its own two minutes, counted from its turn, and a
    // job that overruns does not keep the others from being collected.
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        TarnelRun& run = runs[i];
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("mpirun did not finish");
            continue;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
    }
    return runs;
}

QString resultsPathUnder(const QString& tmp) {
    return QDir(tmp).filePath(QStringLiteral("sorvane-%1/Tarnel.txt").arg(::getuid()));
}

TarnelRun runTarnelWithMpi(int processes, const QStringList& arguments,
                           const QStringList& environment) {
    return runMpirun(mpiArguments(processes, arguments), environment);
}

QStringList processesNaming(const QString& argument) {
    QStringList found;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Names in /proc that are no numbers, such as "sys", turn into 0 and are passed over.
        if (pid == self || pid.toUInt() == 0)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // The arguments in cmdline are parted by null bytes, and one of them must equal `argument`
        // as a whole. A process that ended since the listing fails to open and is skipped.
        if (cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().split('\0').contains(argument.toLocal8Bit()))
            found << pid;
    }
    return found;
}

} // namespace sorvane::test
