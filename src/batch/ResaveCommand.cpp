#include "batch/ResaveCommand.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/CommandLine.h"
#include "document/SimulationFile.h"

#include <QFileInfo>

namespace sorvane {

int resaveCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const CommandHelp help{
        QStringLiteral("resave"),
        QStringLiteral("IN OUT"),
        QStringLiteral("Reads the simulation document IN and writes it to OUT as the window's Save "
                       "does: the same elements in their usual order, in Mac OS Roman. OUT is "
                       "replaced whole or not at all. IN and OUT may be the same file. ") +
            outputFileHelp(),
        {QStringLiteral("IN"), QStringLiteral("OUT")},
        {QStringLiteral("The simulation document to read."), QStringLiteral("Where to write it.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;
    const QString in = parser.positionalArguments()[0];
    const QString out = parser.positionalArguments()[1];

    QString error;
    if (!checkReadableFile(in, &error))
        return reportFailure(error);
    const SettingsRecordPtr record = SimulationFile::readFile(in, &error);
    if (!record)
        return reportFailure(QStringLiteral("%1: not a simulation document (%2)").arg(in, error));
    if (!SimulationFile::writeToURL(*record, out, QFileInfo(in).absoluteFilePath(), &error))
        return reportFailure(error);
    return BatchSucceeded;
}

} // namespace sorvane
