#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace sorvane {

// Formatted lines on their way to the files: a stretch of the results file and the matching
// stretch of every output file.
struct RunText {
    QByteArray results;
    std::vector<QByteArray> outputs; // one per output file, in the order they were added
    // How many rows of its run are written once this stretch is: for telling the progress.
    uint32_t rowsInRun = 0;

    // Empties the lines and keeps their room, to be filled again without allocating.
    void clear() {
        results.resize(0);
        for (QByteArray& output : outputs)
            output.resize(0);
        rowsInRun = 0;
    }

    std::size_t size() const {
        std::size_t bytes = std::size_t(results.size());
        for (const QByteArray& output : outputs)
            bytes += std::size_t(output.size());
        return bytes;
    }
};

} // namespace sorvane
