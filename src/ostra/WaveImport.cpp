/*
 * Converts the bytes of a results or output file into waves. fromFile reads the file and passes
 * its bytes to fromBytes, which picks readResults or readOutput by the first line. Both walk the
 * rows in order, test the limit on values before storing a row, and add one number to each wave
 * and each axis column per row, so that an index means the same point in all of them. The waves of
 * a file share one WaveAxes.
 */
#include "ostra/WaveImport.h"

#include "common/MacRoman.h"
#include "common/NumberText.h"
#include "results/ResultsRowScanner.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sorvane::ostra {
namespace {

// The line feed itself is not part of the line; a last line without one ends at `end`.
const char* lineEnd(const char* p, const char* end) {
    const void* found = std::memchr(p, '\n', std::size_t(end - p));
    return found ? static_cast<const char*>(found) : end;
}

bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The leading fields of a row, between its first field and its response fields.
void readLeadingFields(const char* p, const char* end, std::size_t count, float* out) {
    // `count` includes the field at `p`: readResults passes the row's first field and the number
    // of names up to and including "day".
    for (std::size_t i = 0; i < count; ++i) {
        while (p < end && isFieldSpace(*p))
            ++p;
        const char* fieldEnd = p;
        while (fieldEnd < end && !isFieldSpace(*fieldEnd))
            ++fieldEnd;
        const auto scanned = scanFloat(p, fieldEnd);
        // An unreadable field still fills its place, so the axis columns keep one value per point.
        out[i] = scanned ? scanned->value : std::numeric_limits<float>::quiet_NaN();
        p = fieldEnd;
    }
}

// How many numbers a run of numbers holds from `p` on: up to a "}" or the end; 1 when none.
uint32_t numbersIn(const char*& p, const char* end) {
    // p is left at the "}" or at the first thing that is not a number, which lets fieldCells step
    // over the brace. From "1 2 3}" the count is 3.
    uint32_t count = 0;
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r'))
            ++p;
        if (p == end || *p == '}')
            break;
        const auto scanned = scanFloat(p, end);
        if (!scanned)
            break;
        p += scanned->length;
        ++count;
    }
    return std::max<uint32_t>(count, 1);
}

// The cells of each of a gridded model's `columns` response fields in [p, end): the numbers of
// a "{...}" group, 1 for a plain number.
std::vector<uint32_t> fieldCells(const char* p, const char* end, uint32_t columns) {
    // Fields that are missing or come after an unreadable one keep the count of 1. For two
    // columns, "{1 2 3 4} 7" gives 4 and 1.
    std::vector<uint32_t> cells(columns, 1);
    for (uint32_t j = 0; j < columns && p < end; ++j) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r'))
            ++p;
        if (p < end && *p == '{') {
            ++p;
            cells[j] = numbersIn(p, end);
            if (p < end && *p == '}')
                ++p;
            continue;
        }
        const auto scanned = scanFloat(p, end);
        if (!scanned)
            break;
        p += scanned->length;
    }
    return cells;
}

// A wave's name with what its numbers are, for a model on a grid: "yield, sum of 4 cells".
QString withCells(const QString& name, uint32_t cells) {
    return cells > 1 ? QStringLiteral("%1, sum of %2 cells").arg(name).arg(cells) : name;
}

// The 1 added is the row about to be stored. A results file with "row", "day" and two labels takes
// 4 values a row, so 16777216 rows fit and the next one is refused.
bool tooMany(uint64_t points, std::size_t waves, QString* error) {
    if ((points + 1) * std::max<uint64_t>(waves, 1) <= WaveImport::maximumValues)
        return false;
    *error = QStringLiteral("it holds more than the %1 values Ostra takes from one file")
                 .arg(WaveImport::maximumValues);
    return true;
}

std::optional<WaveFileContents> readResults(const QString& source, const QByteArray& bytes,
                                            QString* error) {
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const char* headerEnd = lineEnd(begin, end);
    QByteArray headerBytes(begin, headerEnd - begin);
    // With CRLF line ends the last label would otherwise keep the carriage return in its name.
    if (headerBytes.endsWith('\r'))
        headerBytes.chop(1);
    const QStringList fields = decodeMacRoman(headerBytes).split(QLatin1Char('\t'));
    // kindOf has already found "day" after the first field. For "row", "N", "day", "yield" it is
    // at index 2, so leading is 3 and the only label is "yield".
    const auto leading = uint32_t(fields.indexOf(QStringLiteral("day"), 1) + 1);
    const QStringList labels = fields.mid(leading);
    const auto columns = uint32_t(labels.size());

    auto axes = std::make_shared<WaveAxes>();
    axes->names = fields.mid(0, leading);
    axes->columns.resize(leading);
    std::vector<std::vector<float>> values(columns);
    // At least one element, so that data() points at real storage even when the header has no
    // labels.
    std::vector<float> rowValues(std::max<uint32_t>(columns, 1));
    std::vector<float> leadingValues(leading);
    // Declared outside the loop so that parseResponseFields is handed the same variable for each
    // row, as a missing field repeats the value before it.
    float previous = 0.0f;
    uint64_t points = 0;
    std::vector<uint32_t> cells(columns, 1);
    const char* p = headerEnd < end ? headerEnd + 1 : end;
    while (p < end) {
        // Anything but a complete row ends the reading without an error: the rows before it are
        // kept, and an unfinished last row is left out.
        const RowSpan span = scanRowSpan(p, end, true, leading);
        if (span.status != RowSpan::Status::Complete)
            break;
        // Only the first row is counted, so the cell count in a wave's name describes that row.
        if (points == 0)
            cells = fieldCells(span.restBegin, span.restEnd, columns);
        if (tooMany(points, columns + leading, error))
            return std::nullopt;
        readLeadingFields(span.firstField, span.restBegin, leading, leadingValues.data());
        parseResponseFields(span.restBegin, span.restEnd, columns, rowValues.data(), previous);
        for (uint32_t i = 0; i < leading; ++i)
            axes->columns[i].push_back(leadingValues[i]);
        for (uint32_t j = 0; j < columns; ++j)
            values[j].push_back(rowValues[j]);
        ++points;
        p = span.next;
    }

    WaveFileContents contents;
    contents.kind = WaveFileKind::Results;
    // tooMany keeps the points within maximumValues, so the narrower type loses nothing.
    contents.points = uint32_t(points);
    for (uint32_t j = 0; j < columns; ++j)
        contents.waves.push_back(
            {withCells(labels[j], cells[j]), source, std::move(values[j]), axes});
    return contents;
}

std::optional<WaveFileContents> readOutput(const QString& source, const QByteArray& bytes,
                                           QString* error) {
    auto axes = std::make_shared<WaveAxes>();
    axes->names = QStringList{QStringLiteral("row")};
    axes->columns.resize(1);
    std::vector<float> values;
    float previous = 0.0f;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    // An output file's line holds one number a cell.
    const char* first = p;
    // Counts on a copy of the pointer, because the loop below must still read the first line. An
    // empty file skips the count and ends up as one wave without points.
    const uint32_t cells = p < end ? numbersIn(first, lineEnd(p, end)) : 1;
    while (p < end) {
        const char* lineStop = lineEnd(p, end);
        if (tooMany(values.size(), 1, error))
            return std::nullopt;
        // sumNumbers moves `scan`, and comparing it with p shows whether the line had a number.
        // Lines "1 2", "" and "5" give the points 3, 3 and 5.
        const char* scan = p;
        const float sum = sumNumbers(scan, lineStop);
        // A line without a number repeats the point before, as a missing field does.
        const float value = scan == p ? previous : sum;
        // Rows count from 0, so the size must be taken before the value is added.
        axes->columns[0].push_back(float(values.size()));
        values.push_back(value);
        previous = value;
        // A line feed at the very end of the file adds no extra point, because p then equals end.
        p = lineStop < end ? lineStop + 1 : end;
    }
    WaveFileContents contents;
    contents.kind = WaveFileKind::Output;
    // Must come before the wave is built, which moves `values` away.
    contents.points = uint32_t(values.size());
    contents.waves.push_back({withCells(WaveImport::outputWaveName(source), cells), source,
                              std::move(values), std::move(axes)});
    return contents;
}

} // namespace

// Only the last suffix is dropped: "a.b.txt" gives "a.b". A name such as ".txt" has nothing before
// its suffix and is used whole.
QString WaveImport::outputWaveName(const QString& path) {
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    return base.isEmpty() ? info.fileName() : base;
}

std::optional<WaveFileContents> WaveImport::fromBytes(const QString& source,
                                                      const QByteArray& bytes, QString* error) {
    // The same length of prefix as WaveFile::check reads, so both judge the same bytes alike.
    const auto kind = WaveFile::kindOf(bytes.left(64 * 1024));
    if (!kind) {
        *error = QStringLiteral("it is neither a results file nor an output file");
        return std::nullopt;
    }
    return *kind == WaveFileKind::Results ? readResults(source, bytes, error)
                                          : readOutput(source, bytes, error);
}

std::optional<WaveFileContents> WaveImport::fromFile(const QString& path, uint64_t maximumBytes,
                                                     QString* error) {
    const auto bytes = WaveFile::readAll(path, maximumBytes, error);
    if (!bytes)
        return std::nullopt;
    // The source is made absolute so that it still names the file if the working directory
    // changes.
    return fromBytes(QFileInfo(path).absoluteFilePath(), *bytes, error);
}

} // namespace sorvane::ostra
