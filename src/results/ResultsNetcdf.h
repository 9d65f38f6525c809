#pragma once

#include "results/DependentVariable.h"
#include "results/IndependentVariableList.h"
#include "results/ManifestEntries.h"
#include "results/SimulationData.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace sorvane {

// What a NetCDF export of one run's results is made of. None of the pointers is owned.
struct ResultsNetcdfSource {
    const IndependentVariableList* independent = nullptr;
    const std::vector<DependentVariable>* dependent = nullptr;
    const SimulationData* data = nullptr;
    // The results file the data were read from: on a grid of more than one cell the value table
    // holds each group's sum, and every cell's own value is read from here.
    QString resultsPath;
    // The grid's cells along the first coordinate of the initialisation rows ("{ 1, 0 }"), its
    // rows, and along the second, its columns.
    uint32_t gridRows = 1;
    uint32_t gridColumns = 1;
    QDateTime startDate; // of the run's first day
    QString title;
    QString history; // what made the file, in a line
    RunManifestEntries provenance;
};

// Writes the results as NetCDF-4 (layout in docs/results-file.md): a dimension and a coordinate
// variable for every stepper and for the day, two more for the rows and columns of a grid, a
// "time" coordinate in days since the start, and one compressed float variable per output,
// written slab by slab from the value table without a copy of it. The file is complete at `path`
// or not written at all; a `path` that is not a regular file is refused. False, with a reason.
bool writeResultsNetcdf(const ResultsNetcdfSource& source, const QString& path,
                        QString* error = nullptr);

} // namespace sorvane
