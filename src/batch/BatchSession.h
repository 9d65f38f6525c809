#pragma once

#include "batch/BatchDocument.h"
#include "batch/BatchResults.h"
#include "batch/ConsoleAlertPresenter.h"

#include <QString>

#include <cstdio>
#include <memory>

namespace sorvane {

// What every command that works on a document's results starts with: the document opened with
// its model's tree, alerts on the console, and the document's results, from a new run or from
// its last one.
class BatchSession {
public:
    // Nothing, with a reason naming the file, when the document or its model cannot be read.
    static std::unique_ptr<BatchSession> open(const QString& path, QString* error);

    // Runs the document first when `runFirst` (the engine's output going to `output`), otherwise
    // takes the results of its last run. False, with "<document>: <reason>", when there are none.
    // A new run is started as `launch` says.
    bool readResults(bool runFirst, std::FILE* output, QString* error,
                     const EngineLaunch& launch = {}, bool resume = false);

    const BatchDocument& document() const { return document_; }
    BatchResults& results() { return *results_; }

private:
    explicit BatchSession(BatchDocument document);

    BatchDocument document_;
    ConsoleAlertPresenter alerts_;
    std::unique_ptr<BatchResults> results_;
};

} // namespace sorvane
