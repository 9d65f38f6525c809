#pragma once

#include "run/EngineLaunch.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace sorvane {

// --processes N [--hostfile FILE] [--launcher mpirun|srun]: the engine as an MPI job instead of
// one process on this machine.
class LaunchOptions {
public:
    // Adds the options to `parser`.
    explicit LaunchOptions(QCommandLineParser& parser);

    // The launch the parsed options ask for; nothing, with the reason, for a wrong value or a
    // host file or launcher without a process count.
    std::optional<EngineLaunch> launch(const QCommandLineParser& parser, QString* error) const;

private:
    QCommandLineOption processes_;
    QCommandLineOption hostFile_;
    QCommandLineOption launcher_;
};

} // namespace sorvane
