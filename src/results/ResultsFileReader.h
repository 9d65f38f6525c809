#pragma once

#include "common/Alerts.h"
#include "results/ResultsHeader.h"
#include "results/SimulationData.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace sorvane {

class ReadOnlyFile;

// Reads the engine's results file: a tab-separated Mac OS Roman header whose fields from index
// `leadingFields` on are the response labels, then one data line per row (leading fields, then
// response fields that are numbers or "{…}" groups summed). readHeader opens the file and keeps
// it open, so the data that follow are read from that same opening; a reader whose header was
// not read opens the file for each reading of data.
class ResultsFileReader {
public:
    explicit ResultsFileReader(QString path);
    // The file in the user's private directory.
    ResultsFileReader();
    ~ResultsFileReader();
    ResultsFileReader(ResultsFileReader&&) noexcept;
    ResultsFileReader& operator=(ResultsFileReader&&) noexcept;

    const QString& path() const { return path_; }

    // The longest header line read, in bytes.
    static constexpr std::size_t maxHeaderBytes = std::size_t(64) << 20;

    // The whole header line (a line with no line end, or longer than maxHeaderBytes, is read as
    // far as it goes and says so in its `problem`). Nothing, with the reason, when the file
    // cannot be opened: the caller tells the user (fileNotFoundAlert).
    std::optional<ResultsHeader> readHeader(QString* error = nullptr);

    // What the user is shown when the results file cannot be opened: "File Not Found",
    // application-modal.
    AlertRequest fileNotFoundAlert() const;

    struct Options {
        unsigned threads = 0; // 0: one per core
        // Files with less data than this are read on one thread.
        uint64_t parallelThreshold = uint64_t(4) << 20;
        std::size_t blockSize = std::size_t(1) << 20; // the read window of each thread
        // The memory the values may take; 0: what this machine can hold (MemoryLimits).
        uint64_t usableBytes = 0;
        // The place read from each "{…}" group of a gridded model's fields (one cell); -1 sums
        // the group.
        int32_t groupIndex = -1;
    };

    // Reads `rows` rows of `columns` response values after skipping `leadingFields` fields each.
    // Reading stops at the end of the file (rowsRead tells how far it got). Nothing, with a
    // reason, when the file cannot be read or rows × columns values need more memory than the
    // machine can give them (checked before anything is allocated).
    std::optional<SimulationData> getSimulationData(uint32_t leadingFields, uint32_t rows,
                                                    uint32_t columns,
                                                    QString* error = nullptr) const;
    std::optional<SimulationData> getSimulationData(uint32_t leadingFields, uint32_t rows,
                                                    uint32_t columns, const Options& options,
                                                    QString* error = nullptr) const;

private:
    // Opens the file into `file`; false, with the reason, when it cannot be opened.
    bool open(ReadOnlyFile& file, QString* why) const;

    QString path_;
    QString pathError_;                  // why the private directory was refused, when it was
    std::unique_ptr<ReadOnlyFile> file_; // kept open by readHeader
    std::optional<uint64_t> dataStart_;  // known once the header has been read
};

} // namespace sorvane
