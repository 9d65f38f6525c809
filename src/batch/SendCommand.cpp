/*
 * Sends the output files of a document's last run to Ostra through OstraClient. sendCommand opens
 * the document, works out the results path and the list of files, and checks availability before
 * it creates a client. If the check fails, the same list is used to name the files that are not on
 * disk. Otherwise the list is handed over and the files sent are printed.
 */
#include "batch/SendCommand.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/BatchResults.h"
#include "batch/CommandLine.h"
#include "batch/ConsoleAlertPresenter.h"
#include "run/CommandAvailability.h"
#include "run/OstraClient.h"

namespace sorvane {

int sendCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const CommandHelp help{
        QStringLiteral("send"),
        QStringLiteral("DOC"),
        QStringLiteral("Hands the files of the document's last run to Ostra, as the window's "
                       "Send To Ostra does: the results file when the document's dimensions are "
                       "{ 1, 1 }, otherwise the file of every output row. Ostra must be running; "
                       "the exit status is 1 when it does not answer or refuses the files."),
        {QStringLiteral("DOC")},
        {QStringLiteral("The simulation document whose last run is sent.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;

    QString error;
    const auto document = openBatchDocument(parser.positionalArguments().constFirst(), &error);
    if (!document)
        return reportFailure(error);
    // One presenter serves both the results and the hand-over below.
    ConsoleAlertPresenter alerts;
    const BatchResults results(*document, alerts);
    const QString resultsPath = results.resultsPath();

    // The window offers the command only when every file it would send is there.
    // Relative output files are taken against the document's folder, as the engine takes them.
    CommandAvailability availability(*document->record, resultsPath);
    // Must be set before validateTag, since relative output paths depend on it.
    availability.setDocumentPath(document->path);
    const QStringList paths =
        OstraClient::importWavesPaths(*document->record, resultsPath, document->path);
    if (!availability.validateTag(ToOstraTag)) {
        // Goes through the paths again only to explain the refusal; an output row with an empty
        // path has no name to show and gets a placeholder.
        QStringList missing;
        for (const QString& path : paths) {
            if (!CommandAvailability::existsOnDisk(path))
                missing << (path.isEmpty() ? QStringLiteral("(an output row without a file)")
                                           : path);
        }
        // The check can refuse although no listed path is missing, for instance with an empty
        // list, hence two messages.
        return reportFailure(
            missing.isEmpty()
                ? QStringLiteral("%1: Send To Ostra is not available: the document has no output "
                                 "files to send")
                      .arg(document->path)
                : QStringLiteral("%1: Send To Ostra is not available: no such file: %2; run the "
                                 "document first")
                      .arg(document->path, missing.join(QStringLiteral(", "))));
    }
    OstraClient client;
    client.setDocumentPath(document->path);
    const OstraSendResult sent = client.handOver(paths, alerts);
    // Only the status is returned here, without a message; handOver was given the alerts to report
    // through.
    if (sent.status != OstraSendStatus::Sent)
        return BatchFailed;
    // The paths are filled in last, so a "%1" in a file name stays as it is.
    writeStandardOutput(QStringLiteral("Sent %1 to Ostra: %2\n")
                            .arg(sent.paths.size() == 1
                                     ? QStringLiteral("1 file")
                                     : QStringLiteral("%1 files").arg(sent.paths.size()))
                            .arg(sent.paths.join(QStringLiteral(", "))));
    return BatchSucceeded;
}

} // namespace sorvane
