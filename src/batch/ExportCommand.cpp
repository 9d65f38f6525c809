#include "batch/ExportCommand.h"

#include "batch/BatchOutput.h"
#include "batch/BatchSession.h"
#include "batch/CommandLine.h"
#include "batch/ResultsCsv.h"
#include "common/SafeFile.h"

namespace sorvane {

int exportCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Writes the results to FILE as CSV (required)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Runs the document first, streaming the engine's "
                                                "output to standard output."));
    parser.addOption(csv);
    parser.addOption(run);
    const CommandHelp help{
        QStringLiteral("export"),
        QStringLiteral("DOC --csv FILE [--run]"),
        QStringLiteral("Writes the results of the document's last run (or, with --run, of a new "
                       "run) as CSV: a header of the independent variables' names and the "
                       "dependent variables' names, then one line per data row. Numbers are "
                       "written in the shortest form that reads back as exactly the same "
                       "single-precision value. ") +
            outputFileHelp(),
        {QStringLiteral("DOC")},
        {QStringLiteral("The simulation document whose results are exported.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;
    const QString csvPath = parser.value(csv);
    if (csvPath.isEmpty())
        return reportFailure(
            QStringLiteral("export: --csv FILE is required (see sorvane-batch export --help)"),
            BatchUsageError);

    QString error;
    const auto session = BatchSession::open(parser.positionalArguments().constFirst(), &error);
    // The engine's lines and the summary make way for a CSV written to standard output.
    const bool csvOnStandardOutput = isStandardOutputTarget(csvPath);
    if (!session || !checkNotAnInput(session->document(), csvPath, &error) ||
        !session->readResults(parser.isSet(run), csvOnStandardOutput ? stderr : stdout, &error))
        return reportFailure(error);
    const BatchResults& results = session->results();

    SafeFile file(csvPath);
    if (!file.open() || !writeResultsCsv(results, file, &error) || !file.commit())
        return reportFailure(QStringLiteral("%1: %2").arg(csvPath, file.reason()));
    reportWritten(csvPath, QStringLiteral("Wrote %1 rows to %2\n")
                            .arg(results.simulationData().nRowsOfData)
                            .arg(csvPath));
    return BatchSucceeded;
}

} // namespace sorvane
