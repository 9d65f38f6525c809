#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// What one command tells about itself in its help.
struct CommandHelp {
    QString name;        // "tree"
    QString synopsis;    // "[--json] FILE"
    QString description; // a paragraph
    QStringList positionalNames;
    QStringList positionalDescriptions;
};

// Parses the arguments of one command (`arguments` begins with the command's name). The parser
// already holds the command's own options; this adds --help and the positional arguments. Gives
// an exit status when the command is finished already: after printing its help (success) or
// after a usage error (unknown option, wrong number of arguments), reported on standard error.
std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const CommandHelp& help);

// The command's help text: its usage line, description, options and arguments.
QString commandHelpText(const QCommandLineParser& parser, const CommandHelp& help);

} // namespace sorvane
