#include "batch/LaunchOptions.h"

namespace sorvane {

LaunchOptions::LaunchOptions(QCommandLineParser& parser)
    : processes_(QStringLiteral("processes"),
                 QStringLiteral("Runs the engine as an MPI job of N processes, which share the "
                                "sweep's runs."),
                 QStringLiteral("N")),
      hostFile_(QStringLiteral("hostfile"),
                QStringLiteral("The hosts the processes run on (mpirun's --hostfile, srun's "
                               "--nodefile); this machine alone otherwise."),
                QStringLiteral("FILE")),
      launcher_(QStringLiteral("launcher"),
                QStringLiteral("The MPI launcher, found on PATH: mpirun (the default) or srun."),
                QStringLiteral("mpirun|srun")) {
    parser.addOption(processes_);
    parser.addOption(hostFile_);
    parser.addOption(launcher_);
}

std::optional<EngineLaunch> LaunchOptions::launch(const QCommandLineParser& parser,
                                                  QString* error) const {
    auto fail = [error](const QString& reason) -> std::optional<EngineLaunch> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    EngineLaunch launch;
    if (!parser.isSet(processes_)) {
        if (parser.isSet(hostFile_) || parser.isSet(launcher_))
            return fail(QStringLiteral("--hostfile and --launcher need --processes"));
        return launch;
    }
    bool ok = false;
    const uint processes = parser.value(processes_).toUInt(&ok);
    if (!ok || processes < 1 || processes > EngineLaunch::maximumProcesses)
        return fail(QStringLiteral("--processes must be a whole number from 1 to %1, not \"%2\"")
                        .arg(EngineLaunch::maximumProcesses)
                        .arg(parser.value(processes_)));
    const QString launcher =
        parser.isSet(launcher_) ? parser.value(launcher_) : QStringLiteral("mpirun");
    if (launcher != QStringLiteral("mpirun") && launcher != QStringLiteral("srun"))
        return fail(QStringLiteral("--launcher must be mpirun or srun, not \"%1\"").arg(launcher));
    launch.where = EngineLaunch::Where::LaunchCommand;
    launch.launchCommand = launcher;
    launch.processes = processes;
    launch.hostFile = parser.value(hostFile_);
    return launch;
}

} // namespace sorvane
