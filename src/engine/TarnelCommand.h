#pragma once

#include <QStringList>

#include <cstdio>

namespace sorvane {

// The engine's command: reads the simulation document named by its one argument and the model
// document it names, runs every combination of the steppers, and writes the results file and the
// output files. Progress goes to `out`, one error line to `err`.
namespace TarnelCommand {

// `arguments` are the command's arguments without the program name. Returns the exit status:
// 0 on success, 1 when the run failed, 2 for a wrong command line.
int run(const QStringList& arguments, std::FILE* out, std::FILE* err);

} // namespace TarnelCommand
} // namespace sorvane
