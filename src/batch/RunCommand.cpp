/*
 * Runs the engine on one document and prints what came out, as text or JSON. runCommand declares
 * its options, lets parseCommandLine check the arguments, builds the engine launch from them, then
 * opens a session that runs and reads the results. The options must all be on the parser before
 * parsing, and their values may be read only afterwards. Each failing step returns at once, so a
 * summary is printed only after the results were read.
 */
#include "batch/RunCommand.h"

#include "batch/BatchOutput.h"
#include "batch/BatchSession.h"
#include "batch/CommandLine.h"
#include "batch/LaunchOptions.h"
#include "batch/ResultsSummary.h"
#include "run/RunProvenance.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace sorvane {
namespace {

// The summary with the run's record under "provenance".
QByteArray withProvenance(const QByteArray& summary, BatchResults& results) {
    QJsonObject object = QJsonDocument::fromJson(summary).object();
    const auto run = results.runResults().run();
    // Without a run folder there is no record to read, and the summary goes out byte for byte as
    // it came.
    if (object.isEmpty() || !run || !run->folder)
        return summary;
    // A run whose record cannot be read still gets its summary, just without the "provenance" key.
    if (const std::optional<QJsonObject> manifest = RunProvenance::read(run->folder->path()))
        object.insert(QStringLiteral("provenance"), *manifest);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

int runCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Prints the summary as JSON; the engine's output then goes to standard "
                       "error, so that standard output holds the JSON alone."));
    parser.addOption(json);
    const QCommandLineOption resume(
        QStringLiteral("resume"),
        QStringLiteral("Goes on with the document's latest run that was stopped, killed or "
                       "failed part-way, from its first unfinished run; refused, naming the "
                       "change, when the document, its model or a data file changed since."));
    parser.addOption(resume);
    // Takes the parser before it parses, since launch() below reads the parsed values back from
    // it.
    const LaunchOptions launchOptions(parser);
    const CommandHelp help{
        QStringLiteral("run"),
        QStringLiteral("[--json] [--resume] [--processes N [--hostfile FILE] [--launcher "
                       "mpirun|srun]] DOC"),
        QStringLiteral(
            "Runs the engine Tarnel (the one beside sorvane-batch) on the simulation document as "
            "the window's Run does, streaming its output as it arrives, then reads the results "
            "and prints a summary: each independent variable (name, start, step, stop, stride, "
            "number of values), nRowsOfData, and each dependent variable (name, label, colour, "
            "maximum). With --processes the engine runs as an MPI job started by the launcher "
            "(never through a shell), its processes sharing the sweep's runs. The engine's "
            "progress lines and the closing line (\"Finished in …\", \"Failed after …\") come "
            "as in the window. Exits non-zero when the engine failed or no results were read. "
            "The run is kept as the document's last, for export and plot; a run that does not "
            "finish is kept for --resume. With --json the summary holds the run's record "
            "under \"provenance\" (docs/results-file.md)."),
        {QStringLiteral("DOC")},
        {QStringLiteral("The simulation document to run.")},
    };
    // A value here is an exit status, and the command ends with it before anything is run.
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;

    QString error;
    // Checked before the document is opened, so a bad launch option ends as a usage error.
    const std::optional<EngineLaunch> launch = launchOptions.launch(parser, &error);
    if (!launch)
        return reportFailure(QStringLiteral("run: %1 (see sorvane-batch run --help)").arg(error),
                             BatchUsageError);
    const bool asJson = parser.isSet(json);
    // constFirst() needs a non-empty list, so this relies on parseCommandLine having required DOC.
    const auto session = BatchSession::open(parser.positionalArguments().constFirst(), &error);
    // The session is tested first because readResults is called through it; both steps are given
    // the same error for their reason.
    if (!session || !session->readResults(true, asJson ? stderr : stdout, &error, *launch,
                                          parser.isSet(resume)))
        return reportFailure(error);
    if (asJson)
        writeStandardOutput(withProvenance(summaryJson(session->results()), session->results()));
    else
        writeStandardOutput(summaryText(session->results()));
    return BatchSucceeded;
}

} // namespace sorvane
