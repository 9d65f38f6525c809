#include "batch/ExportCommand.h"

#include "batch/BatchOutput.h"
#include "batch/BatchSession.h"
#include "batch/CommandLine.h"
#include "batch/ResultsCsv.h"
#include "common/SafeFile.h"
#include "run/RunProvenance.h"

namespace sorvane {

int exportCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Writes the results to FILE as CSV (required)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption run(QStringLiteral("run"),
                                 QStringLiteral("Runs the document first, streaming the engine's "
                                                "output to standard output."));
    const QCommandLineOption provenance(
        QStringLiteral("provenance"),
        QStringLiteral("Starts the CSV with the run's record (what it was made from, the "
                       "engine, the threads and processes, the times) as lines beginning with "
                       "\"# \"."));
    parser.addOption(csv);
    parser.addOption(run);
    parser.addOption(provenance);
    const CommandHelp help{
        QStringLiteral("export"),
        QStringLiteral("DOC --csv FILE [--run] [--provenance]"),
        QStringLiteral("Writes the results of the document's last run (or, with --run, of a new "
                       "run) as CSV: a header of the independent variables' names and the "
                       "dependent variables' names, then one line per data row. Numbers are "
                       "written in the shortest form that reads back as exactly the same "
                       "single-precision value."),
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
    if (!session || !session->readResults(parser.isSet(run), stdout, &error))
        return reportFailure(error);
    const BatchResults& results = session->results();

    QByteArray comment;
    if (parser.isSet(provenance)) {
        const auto kept = session->results().runResults().run();
        const std::optional<QJsonObject> manifest =
            kept && kept->folder ? RunProvenance::read(kept->folder->path(), &error) : std::nullopt;
        if (!manifest)
            return reportFailure(QStringLiteral("export: --provenance: %1").arg(error));
        comment = RunProvenance::csvComment(*manifest);
    }
    SafeFile file(csvPath);
    if (!file.open() || !file.write(comment) || !writeResultsCsv(results, file, &error) ||
        !file.commit())
        return reportFailure(QStringLiteral("%1: %2").arg(csvPath, file.reason()));
    writeStandardOutput(QStringLiteral("Wrote %1 rows to %2\n")
                            .arg(results.simulationData().nRowsOfData)
                            .arg(csvPath));
    return BatchSucceeded;
}

} // namespace sorvane
