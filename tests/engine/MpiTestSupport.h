#pragma once

#include "EngineTestSupport.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <vector>

namespace sorvane::test {

// The launcher's command line for `processes` processes of the built engine, and the settings
// it needs here: root may start them, more processes than cores may share the machine, none is
// bound to a core.
QStringList mpiArguments(int processes, const QStringList& tarnelArguments);
QProcessEnvironment mpiEnvironment(const QStringList& environment = {});

// Runs the built engine under mpirun with `processes` processes.
TarnelRun runTarnelWithMpi(int processes, const QStringList& arguments,
                           const QStringList& environment = {});
// Runs a launcher command line as given (for jobs whose processes differ).
TarnelRun runMpirun(const QStringList& arguments, const QStringList& environment = {});

// Runs several launcher command lines at the same time, each with its own settings added.
struct MpiJobRequest {
    QStringList arguments;
    QStringList environment;
};
std::vector<TarnelRun> runMpirunsTogether(const std::vector<MpiJobRequest>& jobs);

// The results file the engine writes with TMPDIR set to `tmp`.
QString resultsPathUnder(const QString& tmp);

// The processes whose command line names `argument`, this test's own excepted.
QStringList processesNaming(const QString& argument);

} // namespace sorvane::test
