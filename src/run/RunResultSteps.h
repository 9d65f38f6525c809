#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sorvane {

struct LaunchedRun;

// Where the run control hands a run that ended well: the results are read from the run's own
// files with the settings it was launched with.
class RunResultSteps {
public:
    virtual ~RunResultSteps() = default;

    // Reads the results of `run` whole, or changes nothing and gives false with a reason.
    virtual bool readRun(std::shared_ptr<const LaunchedRun> run, QString* error) = 0;
    // Of the results read last.
    virtual uint32_t nRowsOfData() const = 0;
    virtual std::size_t outputCount() const = 0;
};

} // namespace sorvane
