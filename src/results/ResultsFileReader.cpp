/*
 * Reads a results file in two steps that can share one opening: the header line first, then the
 * values. readHeader leaves the open file and the offset of the first data line in the object, and
 * getSimulationData uses both when they are there; otherwise it opens the file itself and looks
 * for the end of the header line. Memory is checked and reserved before ResultsDataReader fills
 * the values. Failures come back as an empty optional with a text, while a damaged header or a
 * file with too few rows still gives a result.
 */
#include "results/ResultsFileReader.h"

#include "common/Log.h"
#include "common/MacRoman.h"
#include "common/MemoryLimits.h"
#include "common/PrivateDirectory.h"
#include "results/ReadOnlyFile.h"
#include "results/ResultsDataReader.h"
#include "results/ValueMemory.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

namespace sorvane {
namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

ResultsFileReader::ResultsFileReader(QString path) : path_(std::move(path)) {}

ResultsFileReader::ResultsFileReader() {
    QString error;
    if (const auto path = PrivateDirectory::resultsPath(&error)) {
        path_ = *path;
    } else {
        // Never read from a directory that was refused; name where the file should have been.
        path_ = PrivateDirectory::resultsPathUnder(QDir::tempPath());
        pathError_ = error.isEmpty() ? QStringLiteral("The private directory was refused.") : error;
    }
}

// These members are defaulted here, where ReadOnlyFile is a complete type: the header only
// declares it, and the unique_ptr must be able to delete it.
ResultsFileReader::~ResultsFileReader() = default;
ResultsFileReader::ResultsFileReader(ResultsFileReader&&) noexcept = default;
ResultsFileReader& ResultsFileReader::operator=(ResultsFileReader&&) noexcept = default;

bool ResultsFileReader::open(ReadOnlyFile& file, QString* why) const {
    if (!pathError_.isEmpty()) {
        *why = pathError_;
        return false;
    }
    return file.open(path_, why);
}

std::optional<ResultsHeader> ResultsFileReader::readHeader(QString* error) {
    // A failed opening leaves file_ empty, so a later call tries again; once it is set, a repeated
    // call reads the line again from the same opening.
    if (!file_) {
        auto opened = std::make_unique<ReadOnlyFile>();
        QString why;
        if (!open(*opened, &why)) {
            logLine(QStringLiteral("Error: %1.").arg(why));
            setError(error, why);
            return std::nullopt;
        }
        file_ = std::move(opened);
    }
    const ReadOnlyFile* file = file_.get();

    // The whole line, however long, within the file's size and the limit.
    const uint64_t lineEnd = file->nextLineStart(0);
    // The line is whole when its end lies within both the file and the limit, and the last byte
    // read is a line feed. For "a\tb\n" the line end is 4, 4 bytes are read, and dropping the line
    // feed leaves 3.
    const bool complete = lineEnd > 0 && lineEnd <= file->size() && lineEnd <= maxHeaderBytes;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<uint64_t>(lineEnd, maxHeaderBytes));
    QByteArray line(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    const long long n = file->readAt(0, line.data(), wanted);
    line.truncate(n > 0 ? static_cast<qsizetype>(n) : 0);
    const bool endsLine = complete && line.endsWith('\n');
    if (endsLine)
        line.chop(1);

    ResultsHeader header;
    header.path = path_;
    // Empty fields are kept by the split, so two tabs in a row still count as a field and the
    // later indexes stay in step with the columns.
    header.fields = decodeMacRoman(line.constData(), line.size()).split(QLatin1Char('\t'));
    header.dataStart = lineEnd;
    if (!endsLine && lineEnd > maxHeaderBytes)
        header.problem = QStringLiteral("The data file, %1, has a header line longer than the %2 "
                                        "bytes that can be read.")
                             .arg(path_)
                             .arg(maxHeaderBytes);
    else if (!endsLine)
        header.problem =
            QStringLiteral("The data file, %1, has a header line cut short.").arg(path_);
    dataStart_ = lineEnd;
    return header;
}

AlertRequest ResultsFileReader::fileNotFoundAlert() const {
    AlertRequest request;
    request.messageText = QStringLiteral("File Not Found");
    request.informativeText = QStringLiteral("The data file, %1, was not found.").arg(path_);
    request.modality = AlertModality::Application;
    return request;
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
    // The product is taken in 64 bits: 100000 rows of 50000 columns are 5000000000 values, more
    // than 32 bits hold.
    const uint64_t count = static_cast<uint64_t>(rows) * columns;
    const MemoryLimits limits =
        options.usableBytes > 0 ? MemoryLimits(options.usableBytes) : MemoryLimits::ofThisMachine();
    if (const auto refusal = limits.refuseResults(rows, columns)) {
        setError(error, *refusal);
        return std::nullopt;
    }
    // The opening the header was read from, or one of its own.
    ReadOnlyFile own;
    if (!file_) {
        QString why;
        if (!open(own, &why)) {
            setError(error,
                     QStringLiteral("The data file, %1, could not be opened: %2.").arg(path_, why));
            return std::nullopt;
        }
    }
    const ReadOnlyFile& file = file_ ? *file_ : own;

    unsigned threads = options.threads;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    SimulationData data;
    data.nRowsOfData = rows;
    data.nColumns = columns;
    try {
        // reserve obtains the memory without writing to it, so prepareValueMemory is given the
        // buffer before its values are first written. resize then zeroes the values within that
        // capacity, without moving them, so the pointer handed over stays the right one.
        data.values.reserve(static_cast<std::size_t>(count));
        prepareValueMemory(data.values.data(), static_cast<std::size_t>(count) * sizeof(float),
                           threads);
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

    ResultsDataReader reader(file, leadingFields, threads, options.blockSize,
                             options.parallelThreshold, options.groupIndex);
    bool read = false;
    try {
        // Presence of the offset is tested, not its value. When no header was read, the first data
        // line is found here, in the same file the values come from.
        read = reader.read(dataStart_ ? *dataStart_ : file.nextLineStart(0), data, error);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read) {
        setError(error, QStringLiteral("The data file, %1, could not be read.").arg(path_));
        return std::nullopt;
    }
    // Too few rows are logged and not refused; the caller has to look at isComplete or rowsRead
    // before treating the data as a whole run.
    if (!data.isComplete())
        logLine(QStringLiteral("The data file, %1, holds %2 of the %3 rows of the run.")
                    .arg(path_)
                    .arg(data.rowsRead)
                    .arg(rows));
    return data;
}

} // namespace sorvane
