#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>
#include <utility>

namespace sorvane::MpiTransport {

// Open MPI looks for fast networks (Omni-Path, PSM) each time a process starts, a few tenths of a
// second even where there are none; a job whose processes all run on this machine talks through
// shared memory anyway. For such a job, started by Open MPI's mpirun, this is the setting that
// takes Open MPI's point-to-point layer over shared memory straight away ("ob1"), unless the
// user chose a layer of their own. `environment` is the one the launcher gave the process.
std::optional<std::pair<QByteArray, QByteArray>>
sharedMemorySetting(const QProcessEnvironment& environment);

// Puts that setting, if any, in this process's environment, where MPI_Init reads it. Every
// process of a job sees the same launcher settings, so all choose alike.
void chooseBeforeStart();

} // namespace sorvane::MpiTransport
