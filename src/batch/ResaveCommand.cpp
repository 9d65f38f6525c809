/*
 * Reads a simulation document into a settings record and writes that record out again, refusing
 * when the start day would be lost on the way. The input is read whole into memory before the
 * output is touched, which lets both names be the same file.
 */
#include "batch/ResaveCommand.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/CommandLine.h"
#include "common/XmlDocument.h"
#include "document/SettingKeys.h"
#include "document/SimulationFile.h"

#include <QFileInfo>

namespace sorvane {
namespace {

// The document's own start day text when there is one and the record holds no date for it.
std::optional<QString> unreadableStartDay(const QByteArray& bytes, const SettingsRecord& record) {
    // A valid date in the record means nothing would be lost, so the XML is parsed a second time
    // only when the date is missing or invalid.
    if (record.value(SettingKeys::startDay).toDateTime().isValid())
        return std::nullopt;
    const XmlDocument document = XmlDocument::parse(bytes);
    const auto days = XmlDocument::childElements(document.root(), QStringLiteral("StartDay"));
    // Only a single StartDay element with some text counts as a day that would be lost. None,
    // several, or a blank one give no value, and the resave goes ahead.
    if (days.size() != 1)
        return std::nullopt;
    const QString text = XmlDocument::text(days.front()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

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
    const auto bytes = SimulationFile::readDocumentBytes(in, &error);
    // When reading fails there are no bytes and the record stays null, so the one check below
    // covers both failures, with `error` holding the reason from whichever step failed.
    const SettingsRecordPtr record =
        bytes ? SimulationFile::loadDataRepresentation(*bytes, &error) : nullptr;
    if (!record)
        return reportFailure(QStringLiteral("%1: not a simulation document (%2)").arg(in, error));
    // A start day the record could not take would be written back empty: refused instead.
    if (const auto day = unreadableStartDay(*bytes, *record))
        return reportFailure(QStringLiteral("%1: the start day \"%2\" is no date of the years 1 "
                                            "to 9999; mend it before resaving")
                                 .arg(in, *day));

    if (!SimulationFile::writeToURL(*record, out, QFileInfo(in).absoluteFilePath(), &error))
        return reportFailure(error);
    return BatchSucceeded;
}

} // namespace sorvane
