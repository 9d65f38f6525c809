#pragma once

#include "run/EngineLaunch.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace sorvane {

class AlertPresenter;
class BatchResults;
struct BatchDocument;

// run [--json] [--processes N [--hostfile FILE] [--launcher mpirun|srun]] DOC: runs the engine on
// the document as the window's Run does, then prints a summary of the results.
int runCommand(const QStringList& arguments);

// Runs the engine beside this executable on the document through the window's run control,
// started as `launch` says, writing the engine's output to `output` as it arrives, and builds the
// results. False, with a reason, when the engine or launcher is missing or no complete results
// were read.
bool runDocument(const BatchDocument& document, BatchResults& results, AlertPresenter& alerts,
                 std::FILE* output, QString* error, const EngineLaunch& launch = {});

} // namespace sorvane
