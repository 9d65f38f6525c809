#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvane {

// A text file of numbers, as components read their time series: one record a line, its numbers
// separated by blanks, tabs, commas or semicolons. Blank lines and lines whose first character
// that is not white space is "#" are skipped, so a file can carry notes.
class DataFile {
public:
    // The largest file read, in bytes.
    static constexpr uint64_t maxBytes = uint64_t(256) << 20;

    // Reads the whole file, which must be a regular file of at most `maxBytes`. Raises
    // EngineError naming `owner` and the file for a file that cannot be read, and naming the
    // line for text that is not a number.
    static DataFile read(const QString& path, const QString& owner);

    const QString& path() const { return path_; }
    std::size_t lineCount() const { return starts_.size(); }
    // The numbers of record `i` (0-based, skipped lines not counted).
    std::span<const double> line(std::size_t i) const;
    // Where record `i` stands in the file (1-based), for messages.
    std::size_t fileLineNumber(std::size_t i) const { return fileLines_[i]; }

private:
    QString path_;
    std::vector<double> numbers_;
    std::vector<std::size_t> starts_; // record i is numbers_[starts_[i] .. starts_[i + 1])
    std::vector<std::size_t> fileLines_;
};

} // namespace sorvane
