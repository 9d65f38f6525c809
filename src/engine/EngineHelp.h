#pragma once

#include <QStringList>

#include <optional>

namespace sorvane::EngineHelp {

// What the engine prints for --help or --version, the only arguments it takes besides a
// document, and the status it then exits with: the help is the usage of a program whose one
// argument is a document, so it ends as a wrong command line does (2); the version is an answer
// (0). Nothing for any other command line. The engine's manual page is made from these texts.
struct Answer {
    QString text;
    int exitStatus = 0;
};
std::optional<Answer> answer(const QStringList& arguments);

} // namespace sorvane::EngineHelp
