#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace sorvane {

// How the engine is started: alone on this machine, or by an MPI launcher (mpirun, srun) as a job
// of several processes, on this machine or on the hosts of a host file. Gives the program and its
// arguments; no shell is ever involved, so no word of the command is interpreted.
struct EngineLaunch {
    enum class Where { ThisMachine, LaunchCommand };

    Where where = Where::ThisMachine;
    // The launcher and any words of its own, split as a shell would split them but never given
    // to one. The launcher is looked for on PATH only when it is named without a path.
    QString launchCommand = QStringLiteral("mpirun");
    uint32_t processes = 4;
    QString hostFile; // none when empty
    // A resume of a stopped run: the engine is told so in its environment (TARNEL_RESUME=1),
    // which an Open MPI launcher is asked to pass on to every process.
    bool resume = false;

    static constexpr uint32_t maximumProcesses = 4096;

    // The command line: element 0 the program to start, the rest its arguments, in the form the
    // engine runner takes. Nothing, with the reason in the user's words, when the launch command
    // is empty, its launcher or the host file cannot be found or the process count is out of
    // range.
    std::optional<QStringList> commandLine(const QString& enginePath, const QString& documentPath,
                                           QString* error = nullptr) const;

    // The command line as the user reads it, with the launcher as typed: for example
    // "mpirun -np 8 --hostfile hosts -x TMPDIR Tarnel DOCUMENT".
    QString shownCommandLine(const QString& engine, const QString& document) const;

    // The launch command's words, and whether the launcher is Slurm's srun (which names its
    // options differently from mpirun and passes the whole environment on by itself).
    QStringList launcherWords() const;
    bool launcherIsSrun() const;

    bool operator==(const EngineLaunch&) const = default;

private:
    QStringList jobArguments() const;
};

} // namespace sorvane
