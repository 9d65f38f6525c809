#pragma once

#include <QStringList>

#include <optional>

namespace sorvane::EngineHelp {

// What the engine prints for --help or --version, the only arguments it takes besides a document;
// nothing for any other command line. The engine's manual page is made from these texts.
std::optional<QString> answer(const QStringList& arguments);
// Whether the command line asks for the help (-h or --help), which exits with status 2.
bool isHelpRequest(const QStringList& arguments);

} // namespace sorvane::EngineHelp
