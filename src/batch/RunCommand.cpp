#include "batch/RunCommand.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/BatchResults.h"
#include "batch/CommandLine.h"
#include "batch/ConsoleAlertPresenter.h"
#include "batch/ConsoleRunView.h"
#include "batch/LaunchOptions.h"
#include "batch/ResultsSummary.h"
#include "batch/SavedDocument.h"
#include "run/RunControl.h"
#include "run/TerminationSignals.h"

#include <QEventLoop>

#include <cstring>

namespace sorvane {

bool runDocument(const BatchDocument& document, BatchResults& results, AlertPresenter& alerts,
                 std::FILE* output, QString* error, const EngineLaunch& launch) {
    SavedDocument saved(document.path);
    ConsoleRunView view(output);
    RunControl control(saved, view, results.runResults(), alerts);
    control.setEngineLaunch([launch] { return launch; });
    QEventLoop loop;
    bool ended = false;
    bool built = false;
    QObject::connect(&control, &RunControl::resultsBuilt, [&built] { built = true; });
    QObject::connect(&control, &RunControl::runEnded, &loop, [&] {
        ended = true;
        loop.quit();
    });

    control.runSimulation();
    if (!control.searchTask()) {
        if (error) {
            QString reason;
            if (RunControl::defaultEnginePath() && !launch.commandLine(QString(), {}, &reason))
                *error = reason;
            else
                *error = QStringLiteral("the engine Tarnel was not found beside sorvane-batch");
        }
        return false;
    }
    if (!ended)
        loop.exec();
    view.finishLine();
    if (const int signal = TerminationSignals::received()) {
        if (error)
            *error = QStringLiteral("the run was stopped by a signal (%1)")
                         .arg(QString::fromLocal8Bit(::strsignal(signal)));
        return false;
    }
    if (!built) {
        if (error)
            *error = QStringLiteral("the run gave no results");
        return false;
    }
    return results.isComplete(error);
}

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
            "(never through a shell), its processes sharing the sweep's runs. Exits non-zero "
            "when the engine failed or no results were read."),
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
    const auto document = openBatchDocument(parser.positionalArguments().constFirst(), &error);
    if (!document)
        return reportFailure(error);
    ConsoleAlertPresenter alerts;
    BatchResults results(*document, alerts);
    const bool asJson = parser.isSet(json);
    if (!runDocument(*document, results, alerts, asJson ? stderr : stdout, &error, *launch))
        return reportFailure(QStringLiteral("%1: %2").arg(document->path, error));
    if (asJson)
        writeStandardOutput(summaryJson(results));
    else
        writeStandardOutput(summaryText(results));
    return BatchSucceeded;
}

} // namespace sorvane
