#include "engine/MpiJob.h"
#include "engine/SimulationRun.h"
#include "engine/TarnelCommand.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

// A terminate request ends the run at its next step, so its unfinished files are cleaned away.
extern "C" void requestStop(int) {
    sorvane::SimulationRun::stopRequested = 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything else reads the arguments: an MPI launcher may have added its own.
    sorvane::MpiJob job(&argc, &argv);
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    return sorvane::TarnelCommand::run(app.arguments().mid(1), stdout, stderr, job);
}
