/*
 * Builds the command that starts the engine, either directly or through a launcher such as srun or
 * mpirun. commandLine checks the settings, finds the launcher and returns the program with its
 * arguments as separate words, or an error text. shownCommandLine makes one line of text for
 * display from the same launcher words and job arguments, without those checks and with the
 * launcher as it was typed.
 */
#include "run/EngineLaunch.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace sorvane {
namespace {

// A word as a shell would need it quoted to mean the same, for showing only.
QString shownWord(const QString& word) {
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+@%");
    // An empty word needs quotes too, or it would vanish between the spaces of the joined line.
    bool needsQuotes = word.isEmpty();
    for (const QChar c : word)
        needsQuotes = needsQuotes || !plain.contains(c);
    if (!needsQuotes)
        return word;
    QString quoted;
    // Inside double quotes a shell still interprets these four characters, so each gets a
    // backslash: my $dir is shown as "my \$dir".
    for (const QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') ||
            c == QLatin1Char('`'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QStringList EngineLaunch::launcherWords() const {
    // splitCommand splits at spaces but keeps double-quoted parts together, so a launcher path
    // containing spaces must be quoted in launchCommand.
    return QProcess::splitCommand(launchCommand);
}

bool EngineLaunch::launcherIsSrun() const {
    const QStringList words = launcherWords();
    // Only the last path component is compared, so both srun and /usr/bin/srun match.
    return !words.isEmpty() && QFileInfo(words.front()).fileName() == QStringLiteral("srun");
}

// What follows the launcher's own words: the process count, the host file, and for Open MPI the
// engine's temporary directory, where the writing process leaves the results file.
QStringList EngineLaunch::jobArguments() const {
    QStringList arguments;
    if (launcherIsSrun()) {
        arguments << QStringLiteral("-n") << QString::number(processes);
        if (!hostFile.isEmpty())
            arguments << QStringLiteral("--nodefile") << hostFile;
        return arguments;
    }
    arguments << QStringLiteral("-np") << QString::number(processes);
    if (!hostFile.isEmpty())
        arguments << QStringLiteral("--hostfile") << hostFile;
    // Open MPI's -x exports a variable by name to the started processes, with the value it has in
    // the launcher's environment. Four processes with the host file "hosts" give: -np 4 --hostfile
    // hosts -x TMPDIR.
    arguments << QStringLiteral("-x") << QStringLiteral("TMPDIR");
    if (resume)
        arguments << QStringLiteral("-x") << QStringLiteral("TARNEL_RESUME");
    return arguments;
}

std::optional<QStringList> EngineLaunch::commandLine(const QString& enginePath,
                                                     const QString& documentPath,
                                                     QString* error) const {
    // The caller may pass a null error pointer; the empty optional alone then reports the failure.
    auto fail = [error](const QString& reason) -> std::optional<QStringList> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QStringList command{enginePath};
    // The launcher, process count and host file are checked only here, so wrong values in them do
    // not hinder a direct start.
    if (where == Where::LaunchCommand) {
        QStringList words = launcherWords();
        if (words.isEmpty())
            return fail(QStringLiteral("The launch command is empty."));
        if (processes < 1 || processes > maximumProcesses)
            return fail(QStringLiteral("The number of processes must be from 1 to %1.")
                            .arg(maximumProcesses));
        if (!hostFile.isEmpty() && !QFileInfo(hostFile).isFile())
            return fail((QFileInfo::exists(hostFile)
                             ? QStringLiteral("The host file %1 is not a regular file.")
                             : QStringLiteral("The host file %1 does not exist."))
                            .arg(hostFile));
        const QString launcher = words.takeFirst();
        QString program;
        // A name with a slash is taken as a path, a relative one against the current directory,
        // and made absolute. A bare name is searched for on PATH.
        if (launcher.contains(QLatin1Char('/'))) {
            const QFileInfo file(launcher);
            if (!file.isFile() || !file.isExecutable())
                return fail(
                    QStringLiteral("The launcher %1 is not an executable file.").arg(launcher));
            program = file.absoluteFilePath();
        } else {
            program = QStandardPaths::findExecutable(launcher);
            if (program.isEmpty())
                return fail(
                    QStringLiteral("Couldn't find the launcher \"%1\" on PATH.").arg(launcher));
        }
        // The order matters: words after the engine's path would go to the engine, not the
        // launcher. With "mpirun --oversubscribe" and 2 processes this gives the found mpirun,
        // --oversubscribe, -np 2 -x TMPDIR, the engine and then the document.
        command = QStringList{program} + words + jobArguments() + command;
    }
    if (!documentPath.isEmpty())
        command << documentPath;
    return command;
}

QString EngineLaunch::shownCommandLine(const QString& engine, const QString& document) const {
    QStringList words;
    if (where == Where::LaunchCommand)
        words << launcherWords() << jobArguments();
    words << engine << document;
    for (QString& word : words)
        word = shownWord(word);
    return words.join(QLatin1Char(' '));
}

} // namespace sorvane
