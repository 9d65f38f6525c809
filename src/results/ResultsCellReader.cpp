/*
 * Turns the text rows after the file's first line into floats, one array per output. readRows()
 * gathers the whole lines in the block reader's window and shares them among workers; each runs
 * parseLine(), which steps over the leading fields and leaves the outputs to parseRest(). The
 * gathered lines are pointers into that window, so they must be parsed before it moves. position_
 * and rowsDone_ outlive a call, so the next one carries on where the last stopped.
 */
#include "results/ResultsCellReader.h"

#include "common/ParallelChunks.h"
#include "results/ReadOnlyFile.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cstring>

namespace sorvane {

namespace {

constexpr std::size_t blockSize = std::size_t(4) << 20;

void skip(const char*& p, const char* end, bool comma) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || (comma && *p == ',')))
        ++p;
}

// Moves `p` only on success. from_chars does not pass over leading blanks, so callers skip them
// first.
bool number(const char*& p, const char* end, float& value) {
    const auto result = fast_float::from_chars(p, end, value);
    if (result.ec != std::errc() || result.ptr == p)
        return false;
    p = result.ptr;
    return true;
}

} // namespace

ResultsCellReader::ResultsCellReader(const ReadOnlyFile& file, uint32_t leadingFields,
                                     uint32_t columns, uint32_t gridRows, uint32_t gridColumns)
    : leadingFields_(leadingFields), columns_(columns), gridRows_(gridRows),
      gridColumns_(gridColumns), cells_(gridRows * gridColumns) {
    // Data begin after the first line feed; the first line is never parsed.
    reader_.emplace(file, file.nextLineStart(0), blockSize);
    position_ = reader_->begin();
}

bool ResultsCellReader::parseRest(const char* p, const char* end, uint32_t rowInCall,
                                  const std::vector<float*>& out) const {
    // With 2 × 3 cells, row 4 of the call starts at element 24 of each output.
    const std::size_t base = static_cast<std::size_t>(rowInCall) * cells_;
    for (uint32_t column = 0; column < columns_; ++column) {
        float* cell = out[column] + base;
        skip(p, end, false);
        // For 2 rows and 3 columns, {1, 2, 3, 4, 5, 6} is stored as 1 3 5 2 4 6.
        if (p < end && *p == '{') {
            ++p;
            // The group's first coordinate varies fastest; the cell goes to [first][second].
            for (uint32_t second = 0; second < gridColumns_; ++second)
                for (uint32_t first = 0; first < gridRows_; ++first) {
                    // A comma is accepted only after the group's first number.
                    skip(p, end, first + second > 0);
                    if (!number(p, end, cell[first * gridColumns_ + second]))
                        return false;
                }
            // A number too many stands where the brace must be, so the line is refused.
            skip(p, end, false);
            if (p == end || *p != '}')
                return false;
            ++p;
        } else if (cells_ != 1 || !number(p, end, cell[0])) {
            // Without braces only a single cell can be given.
            return false;
        }
    }
    // Anything but blanks after the last output refuses the line.
    skip(p, end, false);
    return p == end;
}

bool ResultsCellReader::parseLine(const char* p, const char* end, uint32_t rowInCall,
                                  const std::vector<float*>& out) const {
    for (uint32_t field = 0; field < leadingFields_; ++field) {
        skip(p, end, false);
        const char* fieldStart = p;
        // Leading fields are passed over without being parsed, so any text free of blanks will do.
        while (p < end && *p != ' ' && *p != '\t' && *p != '\r')
            ++p;
        if (p == fieldStart)
            return false;
    }
    return parseRest(p, end, rowInCall, out);
}

bool ResultsCellReader::readRows(uint32_t rows, const std::vector<float*>& out, QString* error) {
    auto fail = [&](uint64_t row, const QString& what) {
        if (error)
            *error = QStringLiteral("The results file %1 at row %2.").arg(what).arg(row);
        return false;
    };
    std::vector<std::pair<const char*, const char*>> lines;
    for (uint32_t row = 0; row < rows;) {
        // The whole lines in the window, up to the rows asked for.
        lines.clear();
        const char* p = position_;
        const char* end = reader_->end();
        while (row + lines.size() < rows && p < end) {
            const char* lineFeed =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            // The line may go on beyond the window, so it waits until more is read.
            if (!lineFeed && !reader_->atFileEnd())
                break;
            const char* lineEnd = lineFeed ? lineFeed : end; // a last line without a line feed
            lines.emplace_back(p, lineEnd);
            p = lineFeed ? lineFeed + 1 : end;
        }
        if (lines.empty()) {
            if (reader_->atFileEnd())
                return fail(rowsDone_, QStringLiteral("ends early"));
            if (!reader_->readMore(position_) && reader_->failed())
                return fail(rowsDone_, QStringLiteral("could not be read"));
            // Reading more can move the window, so the old pointer is replaced by its new
            // beginning.
            position_ = reader_->begin();
            continue;
        }
        // Parsed on every core, each worker a stretch of lines; the first bad line is reported.
        const std::size_t count = lines.size();
        const std::size_t stretches = std::min<std::size_t>(count, 64);
        // `count` stands for no bad line. Each stretch writes only its own slot and its own rows
        // of `out`, so no lock is needed, and the smallest slot is the first bad line in file
        // order.
        std::vector<std::size_t> firstBad(stretches, count);
        runChunks(stretches, chunkWorkers(stretches), [&](std::size_t stretch, std::size_t) {
            const std::size_t begin = count * stretch / stretches;
            const std::size_t last = count * (stretch + 1) / stretches;
            for (std::size_t i = begin; i < last; ++i)
                if (!parseLine(lines[i].first, lines[i].second, uint32_t(row + i), out)) {
                    firstBad[stretch] = i;
                    return;
                }
        });
        const std::size_t bad = *std::min_element(firstBad.begin(), firstBad.end());
        if (bad < count)
            return fail(rowsDone_ + bad,
                        QStringLiteral("does not hold a value for each of the %1 cells of every "
                                       "output")
                            .arg(cells_));
        position_ = p;
        row += uint32_t(count);
        rowsDone_ += count;
    }
    return true;
}

} // namespace sorvane
