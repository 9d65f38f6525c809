#include "batch/RunCommand.h"

#include "batch/BatchOutput.h"
#include "batch/BatchSession.h"
#include "batch/CommandLine.h"
#include "batch/LaunchOptions.h"
#include "batch/ResultsSummary.h"

namespace sorvane {

int runCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Prints the summary as JSON; the engine's output then goes to standard "
                       "error, so that standard output holds the JSON alone."));
    parser.addOption(json);
    const LaunchOptions launchOptions(parser);
    const CommandHelp help{
        QStringLiteral("run"),
        QStringLiteral("[--json] [--processes N [--hostfile FILE] [--launcher mpirun|srun]] DOC"),
        QStringLiteral(
            "Runs the engine Tarnel (the one beside sorvane-batch) on the simulation document as "
            "the window's Run does, streaming its output as it arrives, then reads the results "
            "and prints a summary: each independent variable (name, start, step, stop, stride, "
            "number of values), nRowsOfData, and each dependent variable (name, label, colour, "
            "maximum). With --processes the engine runs as an MPI job started by the launcher "
            "(never through a shell), its processes sharing the sweep's runs. The engine's "
            "progress lines and the closing line (\"Finished in …\", \"Failed after …\") come "
            "as in the window. Exits non-zero when the engine failed or no results were read. "
            "The run is kept as the document's last, for export and plot."),
        {QStringLiteral("DOC")},
        {QStringLiteral("The simulation document to run.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;

    QString error;
    const std::optional<EngineLaunch> launch = launchOptions.launch(parser, &error);
    if (!launch)
        return reportFailure(QStringLiteral("run: %1 (see sorvane-batch run --help)").arg(error),
                             BatchUsageError);
    const bool asJson = parser.isSet(json);
    const auto session = BatchSession::open(parser.positionalArguments().constFirst(), &error);
    if (!session || !session->readResults(true, asJson ? stderr : stdout, &error, *launch))
        return reportFailure(error);
    if (asJson)
        writeStandardOutput(summaryJson(session->results()));
    else
        writeStandardOutput(summaryText(session->results()));
    return BatchSucceeded;
}

} // namespace sorvane
