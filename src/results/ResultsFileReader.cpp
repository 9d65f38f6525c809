#include "results/ResultsFileReader.h"

#include "common/Alerts.h"
#include "common/Log.h"
#include "common/MacRoman.h"
#include "common/MemoryLimits.h"
#include "common/PrivateDirectory.h"
#include "results/FileNotFoundException.h"
#include "results/ReadOnlyFile.h"
#include "results/ResultsDataReader.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace sorvane {
namespace {

// The header is read as the C library's fgets into a 10,000-byte buffer reads it.
constexpr std::size_t headerBufferSize = 10000;

QString nominalResultsPath() {
    return PrivateDirectory::nominalPath() + QLatin1Char('/') + PrivateDirectory::resultsFileName();
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// A large data array is zeroed page by page, and on small pages the faults alone can cost more
// than reading the whole file; large pages make them few.
void adviseLargePages(const float* data, std::size_t bytes) {
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    if (bytes >= (std::size_t(8) << 20) && end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

ResultsFileReader::ResultsFileReader(QString path) : path_(std::move(path)) {}

ResultsFileReader::ResultsFileReader() {
    QString error;
    if (const auto path = PrivateDirectory::resultsPath(&error)) {
        path_ = *path;
    } else {
        // Never read from a directory that was refused; name where the file should have been.
        path_ = nominalResultsPath();
        pathError_ = error.isEmpty() ? QStringLiteral("The private directory was refused.") : error;
    }
}

QStringList ResultsFileReader::readHeader(uint32_t leadingFields, uint32_t responseCount,
                                          AlertPresenter& alerts) const {
    ReadOnlyFile file;
    QString why;
    const bool opened = pathError_.isEmpty() && file.open(path_, &why);
    if (!opened) {
        logLine(QStringLiteral("Error: %1.").arg(pathError_.isEmpty() ? why : pathError_));
        AlertRequest request;
        request.messageText = QStringLiteral("File Not Found");
        request.informativeText = QStringLiteral("The data file, %1, was not found.").arg(path_);
        request.modality = AlertModality::Application;
        alerts.present(request);
        throw FileNotFoundException(path_);
    }

    char buffer[headerBufferSize];
    const long long n = file.readAt(0, buffer, headerBufferSize - 1);
    std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (const void* lineFeed = std::memchr(buffer, '\n', length))
        length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - buffer) + 1;
    // The last character read is the header's line feed when the line is complete.
    if (length > 0)
        --length;
    const QStringList fields =
        decodeMacRoman(buffer, static_cast<qsizetype>(length)).split(QLatin1Char('\t'));

    QStringList labels;
    for (qsizetype i = leadingFields; i < fields.size() && labels.size() < responseCount; ++i)
        labels.append(fields[i]);
    if (labels.size() < static_cast<qsizetype>(responseCount))
        logLine(QStringLiteral("The data file's header has %1 response labels; %2 were expected.")
                    .arg(labels.size())
                    .arg(responseCount));
    return labels;
}

std::optional<SimulationData> ResultsFileReader::getSimulationData(uint32_t leadingFields,
                                                                   uint32_t rows, uint32_t columns,
                                                                   QString* error) const {
    return getSimulationData(leadingFields, rows, columns, Options{}, error);
}

std::optional<SimulationData> ResultsFileReader::getSimulationData(uint32_t leadingFields,
                                                                   uint32_t rows, uint32_t columns,
                                                                   const Options& options,
                                                                   QString* error) const {
    const uint64_t count = static_cast<uint64_t>(rows) * columns;
    const MemoryLimits limits =
        options.usableBytes > 0 ? MemoryLimits(options.usableBytes) : MemoryLimits::ofThisMachine();
    if (const auto refusal = limits.refuseResults(rows, columns)) {
        setError(error, *refusal);
        return std::nullopt;
    }
    ReadOnlyFile file;
    QString why;
    if (!pathError_.isEmpty() || !file.open(path_, &why)) {
        setError(error, QStringLiteral("The data file, %1, could not be opened: %2.")
                            .arg(path_, pathError_.isEmpty() ? why : pathError_));
        return std::nullopt;
    }

    SimulationData data;
    data.nRowsOfData = rows;
    data.nColumns = columns;
    try {
        data.values.reserve(static_cast<std::size_t>(count));
        adviseLargePages(data.values.data(), static_cast<std::size_t>(count) * sizeof(float));
        data.values.resize(static_cast<std::size_t>(count));
        data.yMax.assign(columns, SimulationData::noMaximum);
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("The results of this run hold %1 values, which need %2 of "
                                       "memory; the system could not give them.")
                            .arg(count)
                            .arg(MemoryLimits::sizeText(count * sizeof(float))));
        return std::nullopt;
    }
    if (rows == 0)
        return data;

    unsigned threads = options.threads;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    ResultsDataReader reader(file, leadingFields, threads, options.blockSize,
                             options.parallelThreshold);
    bool read = false;
    try {
        read = reader.read(file.nextLineStart(0), data, error);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read) {
        setError(error, QStringLiteral("The data file, %1, could not be read.").arg(path_));
        return std::nullopt;
    }
    if (!data.isComplete())
        logLine(QStringLiteral("The data file, %1, holds %2 of the %3 rows of the run.")
                    .arg(path_)
                    .arg(data.rowsRead)
                    .arg(rows));
    return data;
}

} // namespace sorvane
