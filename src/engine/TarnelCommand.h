#pragma once

#include <QStringList>

#include <cstdio>

namespace sorvane {

class MpiJob;

// The engine's command: reads the simulation document named by its one argument and the model
// document it names, runs every combination of the steppers, and writes the results file and the
// output files. Progress goes to `out`, one error line to `err`.
namespace TarnelCommand {

// `arguments` are the command's arguments without the program name. Returns the exit status:
// 0 on success, 1 when the run failed, 2 for a wrong command line.
//
// In a job of several processes, the sweep's runs are shared among them; only the first process
// (`job.writes()`) writes the files and says anything, the others are silent.
int run(const QStringList& arguments, std::FILE* out, std::FILE* err);
int run(const QStringList& arguments, std::FILE* out, std::FILE* err, MpiJob& job);

} // namespace TarnelCommand
} // namespace sorvane
