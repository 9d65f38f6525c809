#include "engine/EngineHelp.h"
#include "engine/MpiJob.h"
#include "engine/SimulationRun.h"
#include "engine/TarnelCommand.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// How long a stopped engine may take to reach its next step before it ends where it stands.
constexpr unsigned stopGraceSeconds = 2;

// A terminate request ends the run at its next step, so its unfinished files are cleaned away.
// An engine busy elsewhere (reading a large file, building the model) is ended by the alarm.
extern "C" void requestStop(int) {
    sorvane::SimulationRun::stopRequested = true;
    ::alarm(stopGraceSeconds);
}

extern "C" void stopNow(int) {
    ::_exit(128 + SIGTERM);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    {
        // Help and version need no MPI and no Qt event loop.
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (const auto answer = sorvane::EngineHelp::answer(arguments)) {
            std::fputs(answer->text.toLocal8Bit().constData(), stdout);
            return answer->exitStatus;
        }
    }
    // Before anything else reads the arguments: an MPI launcher may have added its own.
    sorvane::MpiJob job(&argc, &argv);
    QCoreApplication app(argc, argv);
    handle(SIGALRM, stopNow);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        handle(signal, requestStop);
    return sorvane::TarnelCommand::run(app.arguments().mid(1), stdout, stderr, job);
}
