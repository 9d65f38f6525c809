/*
 * Starts the engine as a child process, either left alone to its end or struck once it announces a
 * chosen run, and hands back the files or text it left. Documents go into the scratch folder, and
 * a whole run gets a TMPDIR of its own below it, from which the place of the results file is
 * derived. The file mix.txt lies in the scratch folder itself, so runs there share it and it has
 * to be cleared between them.
 */
#include "ResumeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace sorvane::test {

QString tarnelProgram() {
    return QStringLiteral(SORVANE_BIN_DIR "/Tarnel");
}

QString writeDocuments(const EngineScratch& scratch, const QString& model, const QString& sim) {
    scratch.write(QStringLiteral("model.xml"), model);
    return scratch.write(QStringLiteral("run.sorvane"), sim);
}

QString freshTemporaryDirectory(const EngineScratch& scratch, const QString& name) {
    const QString path = scratch.path(
        QStringLiteral("tmp-") +
        QString(name).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
    // An earlier call with the same name may have left a results file here, which would pass for
    // the new run's.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

Files runWhole(const EngineScratch& scratch, const QString& document,
               const QStringList& environment) {
    const QString tmp = freshTemporaryDirectory(scratch, QStringLiteral("whole"));
    // Without this, a run that wrote no mix.txt would be credited with an older one.
    QFile::remove(scratch.path(QStringLiteral("mix.txt")));
    const TarnelRun run =
        runTarnel({document}, environment + QStringList{QStringLiteral("TMPDIR=") + tmp});
    if (run.exitCode != 0)
        return {};
    Files files{fileBytes(resultsFileUnder(tmp)),
                fileBytes(scratch.path(QStringLiteral("mix.txt")))};
    QFile::remove(scratch.path(QStringLiteral("mix.txt")));
    return files;
}

Interrupted interruptAtRun(const QString& program, const QStringList& arguments,
                           const QStringList& environment, int atRun, int signal,
                           const std::function<void(qint64 pid)>& interrupt) {
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    settings.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    settings.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    settings.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // These come last, so they replace inherited settings and the ones above. Only the first '='
    // splits: "A=b=c" gives the name A and the value "b=c".
    for (const QString& setting : environment)
        settings.insert(setting.section(QLatin1Char('='), 0, 0),
                        setting.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(settings);
    process.start(program, arguments);
    Interrupted result;
    if (!process.waitForStarted())
        return result;
    // The trailing " of " keeps run 1 from matching "Run 10 of".
    const QByteArray announcement = "Run " + QByteArray::number(atRun) + " of ";
    QByteArray out;
    while (!out.contains(announcement) && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    // The loop also ends when the program does, so its state is checked again before its process
    // id is used.
    if (out.contains(announcement) && process.state() == QProcess::Running) {
        if (interrupt)
            interrupt(process.processId());
        else
            ::kill(pid_t(process.processId()), signal);
        result.interrupted = true;
    }
    process.waitForFinished(30000);
    out += process.readAllStandardOutput();
    // A run that ended of itself, having finished, was not interrupted.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        result.interrupted = false;
    result.out = QString::fromUtf8(out);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString resultsFileUnder(const QString& tmp) {
    return QDir(tmp).filePath(QStringLiteral("sorvane-%1/Tarnel.txt").arg(::getuid()));
}

} // namespace sorvane::test
