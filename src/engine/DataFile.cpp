/*
 * Turns a text file of numbers into one flat array with two parallel indexes, and hands its
 * records back as views. `read` loads the bytes in one go and walks them line by line; each line
 * it keeps adds one entry to `starts_` and one to `fileLines_`, and its fields go to the end of
 * `numbers_`. `line` cuts a record out of that array again, so a span it gives is good only while
 * the DataFile lives unchanged.
 */
#include "engine/DataFile.h"

#include "engine/EngineError.h"
#include "results/ReadOnlyFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sorvane {
namespace {

// With "\r" among them, the carriage return of a CRLF line end vanishes. Runs of separators count
// as one: "1,,2" holds two numbers, not three.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::span<const double> DataFile::line(std::size_t i) const {
    // The last record has no next start and ends with the numbers: with starts {0, 3} and 5
    // numbers, record 1 is numbers 3 and 4. `i` must be below `lineCount()`.
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : numbers_.size();
    return {numbers_.data() + starts_[i], end - starts_[i]};
}

DataFile DataFile::read(const QString& path, const QString& owner) {
    // Only a regular file of a bounded size is read: a FIFO would block the engine and a device
    // such as /dev/zero would never end.
    ReadOnlyFile file;
    QString why;
    if (!file.open(path, &why))
        throw EngineError(QStringLiteral("%1 cannot read its file %2: %3").arg(owner, path, why));
    if (file.size() > maxBytes)
        throw EngineError(QStringLiteral("%1 cannot read its file %2: it holds %3 bytes, more than "
                                         "the %4 a data file may hold")
                              .arg(owner, path)
                              .arg(file.size())
                              .arg(maxBytes));
    QByteArray bytes(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
    const long long n = file.readAt(0, bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (n < 0)
        throw EngineError(QStringLiteral("%1 cannot read its file %2: %3")
                              .arg(owner, path, QString::fromLocal8Bit(std::strerror(errno))));
    // A read may give fewer bytes than asked for; the uninitialized rest of the buffer must not be
    // parsed as text.
    bytes.truncate(static_cast<qsizetype>(n));

    DataFile data;
    data.path_ = path;
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // For a last line without a newline this lies past the end of the text, which ends the
        // loop.
        pos = end + 1;
        ++lineNumber;
        std::size_t i = 0;
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        if (i == line.size() || line[i] == '#')
            continue;
        data.starts_.push_back(data.numbers_.size());
        data.fileLines_.push_back(lineNumber);
        while (i < line.size()) {
            std::size_t j = i;
            while (j < line.size() && !isSeparator(line[j]))
                ++j;
            const std::string_view field = line.substr(i, j - i);
            // from_chars takes no leading "+", which some tools write.
            const std::string_view digits = field.starts_with('+') ? field.substr(1) : field;
            double value = 0;
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // from_chars stops at the first character it cannot use and accepts "inf" and "nan",
            // so success alone is not enough: "12x" gives 12 with `ptr` at the "x". A "#" after a
            // number is no note either and is refused here.
            if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(value))
                throw EngineError(
                    QStringLiteral("line %1 of %2 (the file of %3) holds \"%4\", "
                                   "which is not a number")
                        .arg(lineNumber)
                        .arg(path, owner,
                             QString::fromUtf8(field.data(), qsizetype(field.size()))));
            data.numbers_.push_back(value);
            i = j;
            while (i < line.size() && isSeparator(line[i]))
                ++i;
        }
    }
    return data;
}

} // namespace sorvane
