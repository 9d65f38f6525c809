#include "batch/CommandLine.h"

#include "batch/BatchOutput.h"

namespace sorvane {

namespace {

// Qt prints the description as given; a paragraph is easier to read folded to the terminal.
QString folded(const QString& paragraph, qsizetype width = 78) {
    QString text;
    qsizetype lineLength = 0;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            text += QLatin1Char('\n');
            lineLength = 0;
        } else if (lineLength > 0) {
            text += QLatin1Char(' ');
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
    }
    return text;
}

} // namespace

QString commandHelpText(const QCommandLineParser& parser, const CommandHelp& help) {
    // Qt's help begins with a usage line naming only the program; the command's own replaces it.
    QString text = parser.helpText();
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    text = firstBreak < 0 ? QString() : text.mid(firstBreak + 1);
    return QStringLiteral("Usage: sorvane-batch %1 %2\n%3").arg(help.name, help.synopsis, text);
}

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const CommandHelp& help) {
    parser.setApplicationDescription(folded(help.description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help."));
    parser.addOption(helpOption);
    for (qsizetype i = 0; i < help.positionalNames.size(); ++i)
        parser.addPositionalArgument(help.positionalNames[i], help.positionalDescriptions.value(i));

    if (!parser.parse(arguments))
        return reportFailure(QStringLiteral("%1: %2 (see sorvane-batch %1 --help)")
                                 .arg(help.name, parser.errorText()),
                             BatchUsageError);
    if (parser.isSet(helpOption)) {
        writeStandardOutput(commandHelpText(parser, help));
        return BatchSucceeded;
    }
    const qsizetype given = parser.positionalArguments().size();
    const qsizetype wanted = help.positionalNames.size();
    if (given != wanted) {
        const QString what = given < wanted
                                 ? QStringLiteral("missing %1").arg(help.positionalNames[given])
                                 : QStringLiteral("unexpected argument \"%1\"")
                                       .arg(parser.positionalArguments()[wanted]);
        return reportFailure(
            QStringLiteral("%1: %2 (see sorvane-batch %1 --help)").arg(help.name, what),
            BatchUsageError);
    }
    return std::nullopt;
}

} // namespace sorvane
