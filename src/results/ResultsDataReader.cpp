#include "results/ResultsDataReader.h"

#include "results/FileBlockReader.h"
#include "results/ReadOnlyFile.h"
#include "results/ResultsRowScanner.h"

#include <algorithm>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvane {

// One stretch of the file, starting at a line boundary. A row belongs to the stretch in which
// its first field lies; a row whose leading fields run over the stretch's end moves the start
// of the next stretch.
struct ResultsDataReader::Chunk {
    uint64_t begin = 0; // as planned
    uint64_t end = 0;
    uint64_t start = 0; // where its first row really starts
    uint64_t rows = 0;
    uint64_t next = 0; // after its last row
    bool reachedFileEnd = false;
    bool failed = false;

    uint64_t rowOffset = 0;
    uint64_t rowsToParse = 0;
    uint64_t rowsParsed = 0;
    // Values at the front that repeat the value before the stretch, which only the stretch
    // before knows.
    uint64_t repeatedLead = 0;
    std::vector<float> maxima;
};

ResultsDataReader::ResultsDataReader(const ReadOnlyFile& file, uint32_t leadingFields,
                                     unsigned threads, std::size_t blockSize,
                                     uint64_t parallelThreshold, int32_t groupIndex)
    : file_(file), leadingFields_(leadingFields), threads_(std::max(1u, threads)),
      blockSize_(std::max<std::size_t>(blockSize, 1)), parallelThreshold_(parallelThreshold),
      groupIndex_(groupIndex) {}

void ResultsDataReader::planChunks(uint64_t dataStart, uint32_t columns,
                                   std::vector<Chunk>& chunks) const {
    const uint64_t size = file_.size();
    const uint64_t length = size > dataStart ? size - dataStart : 0;
    // Each stretch keeps its own maxima; very wide files are split less so that they stay small.
    const uint64_t widthBound =
        std::max<uint64_t>(1, (uint64_t(16) << 20) / (uint64_t(columns) * sizeof(float) + 1));
    const unsigned parts = length < parallelThreshold_
                               ? 1u
                               : static_cast<unsigned>(std::min<uint64_t>(threads_, widthBound));
    uint64_t begin = dataStart;
    for (unsigned i = 1; i <= parts && begin < size; ++i) {
        uint64_t end = size;
        if (i < parts)
            end = std::max(begin, file_.nextLineStart(dataStart + length * i / parts - 1));
        if (end > begin) {
            Chunk chunk;
            chunk.begin = begin;
            chunk.end = end;
            chunks.push_back(std::move(chunk));
        }
        begin = end;
    }
}

void ResultsDataReader::countRows(Chunk& chunk, uint64_t start) const {
    chunk.start = start;
    chunk.rows = 0;
    chunk.next = start;
    chunk.reachedFileEnd = false;
    FileBlockReader reader(file_, start, blockSize_);
    const char* p = reader.begin();
    for (;;) {
        const RowSpan span = scanRowSpan(p, reader.end(), reader.atFileEnd(), leadingFields_);
        if (span.status == RowSpan::Status::NeedMore) {
            reader.readMore(p);
            p = reader.begin();
            continue;
        }
        if (span.status == RowSpan::Status::End) {
            chunk.reachedFileEnd = true;
            break;
        }
        if (reader.offsetOf(span.firstField) >= chunk.end)
            break;
        ++chunk.rows;
        p = span.next;
        chunk.next = reader.offsetOf(p);
    }
    chunk.failed = reader.failed();
}

void ResultsDataReader::parseChunk(Chunk& chunk, bool first, uint32_t columns,
                                   float* values) const {
    chunk.maxima.assign(columns, SimulationData::noMaximum);
    FileBlockReader reader(file_, chunk.start, blockSize_);
    const char* p = reader.begin();
    float* out = values + chunk.rowOffset * columns;
    float previous = 0.0f;
    // The first stretch begins with 0 as the value before it.
    bool leadKnown = first;
    while (chunk.rowsParsed < chunk.rowsToParse) {
        const RowSpan span = scanRowSpan(p, reader.end(), reader.atFileEnd(), leadingFields_);
        if (span.status == RowSpan::Status::NeedMore) {
            reader.readMore(p);
            p = reader.begin();
            continue;
        }
        if (span.status == RowSpan::Status::End)
            break; // the file changed since the rows were counted
        const uint32_t lead =
            parseResponseFields(span.restBegin, span.restEnd, columns, out, previous, groupIndex_);
        uint32_t from = 0;
        if (!leadKnown) {
            chunk.repeatedLead += lead;
            from = lead;
            leadKnown = lead < columns;
        }
        for (uint32_t j = from; j < columns; ++j)
            chunk.maxima[j] = out[j] > chunk.maxima[j] ? out[j] : chunk.maxima[j];
        out += columns;
        ++chunk.rowsParsed;
        p = span.next;
    }
    chunk.failed = chunk.failed || reader.failed();
}

namespace {

// Runs every piece of work, each on its own thread where one can be had, and on the calling
// thread otherwise.
void runAll(std::vector<std::function<void()>>& work) {
    if (work.size() == 1) {
        work.front()();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(work.size());
    for (auto& w : work) {
        try {
            threads.emplace_back(std::ref(w));
        } catch (const std::system_error&) {
            w();
        }
    }
    for (auto& t : threads)
        t.join();
}

} // namespace

// Counts the rows of every stretch on its own thread, then gives each its true start and its
// first row's number, in file order. False on a read error.
bool ResultsDataReader::placeRows(uint64_t dataStart, uint32_t rows,
                                  std::vector<Chunk>& chunks) const {
    {
        std::vector<std::function<void()>> work;
        for (auto& chunk : chunks)
            work.emplace_back([this, &chunk] {
                try {
                    countRows(chunk, chunk.begin);
                } catch (const std::bad_alloc&) {
                    chunk.failed = true;
                }
            });
        runAll(work);
    }

    // Give every stretch its true start and its first row's number, in file order.
    uint64_t position = dataStart;
    uint64_t rowOffset = 0;
    bool ended = false;
    bool failed = false;
    for (auto& chunk : chunks) {
        if (ended || position >= chunk.end) {
            // Swallowed by the rows before it: what its own count found, the file's end
            // included, was counted from a place inside a row and says nothing.
            chunk.start = position;
            chunk.rows = 0;
            chunk.next = position;
            chunk.reachedFileEnd = false;
        } else if (position != chunk.begin) {
            countRows(chunk, position);
        }
        failed = failed || chunk.failed;
        ended = ended || chunk.reachedFileEnd;
        chunk.rowOffset = rowOffset;
        chunk.rowsToParse =
            rowOffset >= rows ? 0 : std::min<uint64_t>(chunk.rows, rows - rowOffset);
        rowOffset += chunk.rows;
        position = std::max(chunk.next, chunk.end);
    }
    return !failed;
}

bool ResultsDataReader::read(uint64_t dataStart, SimulationData& data, QString* error) {
    const uint32_t rows = data.nRowsOfData;
    const uint32_t columns = data.nColumns;
    std::vector<Chunk> chunks;
    planChunks(dataStart, columns, chunks);

    // One stretch is read whole, to the end of the file or to the last row wanted: counting its
    // rows first would only read the file twice.
    if (chunks.size() == 1 && columns > 0) {
        chunks.front().start = chunks.front().begin;
        chunks.front().rowsToParse = rows;
    } else if (!placeRows(dataStart, rows, chunks)) {
        if (error)
            *error = QStringLiteral("The data file could not be read.");
        return false;
    }
    bool failed = false;

    if (columns > 0) {
        std::vector<std::function<void()>> work;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i].rowsToParse == 0)
                continue;
            Chunk& chunk = chunks[i];
            const bool first = chunk.rowOffset == 0;
            work.emplace_back([this, &chunk, first, columns, &data] {
                try {
                    parseChunk(chunk, first, columns, data.values.data());
                } catch (const std::bad_alloc&) {
                    chunk.failed = true;
                }
            });
        }
        if (!work.empty())
            runAll(work);
    }

    // Stitch the stretches together: values at a stretch's front that repeat the value before
    // it take the last value of the stretch before, now that it is known.
    uint32_t rowsRead = 0;
    for (auto& chunk : chunks) {
        if (chunk.rowsToParse == 0)
            continue;
        if (columns == 0) {
            rowsRead = static_cast<uint32_t>(chunk.rowOffset + chunk.rowsToParse);
            continue;
        }
        if (chunk.failed) {
            failed = true;
            break;
        }
        const std::size_t first = static_cast<std::size_t>(chunk.rowOffset) * columns;
        if (chunk.repeatedLead > 0 && first > 0) {
            const float carried = data.values[first - 1];
            for (std::size_t k = 0; k < chunk.repeatedLead; ++k) {
                data.values[first + k] = carried;
                const std::size_t j = k % columns;
                if (carried > chunk.maxima[j])
                    chunk.maxima[j] = carried;
            }
        }
        for (uint32_t j = 0; j < columns; ++j) {
            if (chunk.maxima[j] > data.yMax[j])
                data.yMax[j] = chunk.maxima[j];
        }
        if (chunk.rowsParsed < chunk.rowsToParse) {
            rowsRead = static_cast<uint32_t>(chunk.rowOffset + chunk.rowsParsed);
            break;
        }
        rowsRead = static_cast<uint32_t>(chunk.rowOffset + chunk.rowsParsed);
    }
    data.rowsRead = rowsRead;
    if (failed) {
        if (error)
            *error = QStringLiteral("The data file could not be read.");
        return false;
    }
    return true;
}

} // namespace sorvane
