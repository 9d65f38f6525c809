/*
 * Starts sorvane-batch as a child process for the tests and reads back what it leaves behind. A
 * test makes an ExampleCopy, passes a path inside it to runBatch and then looks at the returned
 * BatchRun or at the files written. The engine's results are found through the document's last run
 * folder, so they can be read only after a run. The readers return an empty list when the file
 * cannot be opened.
 */
#include "BatchTestSupport.h"

#include "common/MacRoman.h"
#include "common/PrivateDirectory.h"
#include "run/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace sorvane::test {

std::string describe(const BatchRun& run) {
    // Both outputs go into one arg call, so a %3 within the program's own output is not taken for
    // a placeholder.
    return QStringLiteral("exit %1\n--- out\n%2\n--- err\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err)
        .toStdString();
}

QString batchProgram() {
    return QStringLiteral(SORVANE_BIN_DIR "/sorvane-batch");
}

BatchRun runBatch(const QStringList& arguments, const QString& program,
                  const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    BatchRun run;
    // The program has 20 seconds to start and two minutes to finish. After that it is killed and
    // waited for, and the result keeps exit code -1 and empty outputs, with crashed set.
    if (!process.waitForStarted(20000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ExampleCopy::ExampleCopy() {
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const QString& name : examples.entryList(QDir::Files))
        QFile::copy(examples.filePath(name), dir_.filePath(name));
}

QString ExampleCopy::write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    // WriteOnly empties an existing file, so writing under an example's name replaces that example
    // in the copy.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return file.fileName();
}

QString lastRunResultsPath(const QString& documentPath) {
    // With no last run the path is empty, which engineResults then fails to open and reports as no
    // lines.
    const auto folder = RunFolder::lastRunPath(QFileInfo(documentPath).absoluteFilePath());
    return folder ? PrivateDirectory::resultsPathUnder(*folder) : QString();
}

std::vector<QStringList> engineResults(const QString& documentPath) {
    std::vector<QStringList> lines;
    QFile file(lastRunResultsPath(documentPath));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // The results file is read as Mac Roman, unlike the CSV files, which are UTF-8.
    const QString text = decodeMacRoman(file.readAll());
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.split(QLatin1Char('\t')));
    return lines;
}

std::vector<QStringList> csvLines(const QString& path) {
    std::vector<QStringList> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QString& line :
         QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.split(QLatin1Char(',')));
    return lines;
}

} // namespace sorvane::test
