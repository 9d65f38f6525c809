#pragma once

#include "results/DependentVariable.h"
#include "results/IndependentVariableList.h"
#include "results/ResultsNetcdf.h"
#include "results/SimulationData.h"
#include "run/LaunchedRun.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

class RunResults;

// A NetCDF-4 export of the results on show (see writeResultsNetcdf), with what only their run
// knows: the grid and the start day it was run with, its results file for every cell's value and
// the manifest beside it (run.json) as attributes. It holds the run, its data and copies of its
// variables, so it may be written on another thread while the results on show are replaced by a
// newer run's: the file is always the run's that was on show when the export was asked for.
class RunNetcdfExport {
public:
    // The export of the results on show; the file's "history" is `command` after the time of the
    // export, its title the document's file name. Nothing, with a reason, when there are no
    // results or their manifest cannot be read.
    static std::optional<RunNetcdfExport> of(const RunResults& results, const QString& command,
                                             QString* error = nullptr);

    // Writes the file; false, with a reason, when it could not be written. May be called on any
    // thread, once at a time.
    bool write(const QString& path, QString* error = nullptr) const;

private:
    RunNetcdfExport() = default;

    std::shared_ptr<const LaunchedRun> run_;
    IndependentVariableList independent_;
    std::vector<DependentVariable> dependent_;
    std::shared_ptr<const SimulationData> data_;
    ResultsNetcdfSource source_; // its pointers are set at write
};

// Writes the results on show as NetCDF at once (RunNetcdfExport::of, then write).
bool exportRunNetcdf(const RunResults& results, const QString& path, const QString& command,
                     QString* error = nullptr);

} // namespace sorvane
