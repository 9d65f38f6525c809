#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace sorvane::ostra {

// What an importable file is, told by its first line.
enum class WaveFileKind {
    Results, // the engine's results file: a header "row", the steppers, "day", then labels
    Output,  // an output file: lines of numbers, one point per line
};

// Opens and reads files sent by anyone who can reach the socket, so each is checked first: it
// must be a regular file (a FIFO or device would block or never end), readable, and no larger
// than `maximumBytes`. The file is opened without blocking and checked again once open, so a
// file swapped after the first look is caught too.
class WaveFile {
public:
    static constexpr uint64_t defaultMaximumBytes = uint64_t(128) << 20;

    // The first line (at most 64 KiB of it) and the kind it shows; nothing, with a reason for
    // the user, when the file fails a check or is of another format.
    struct Checked {
        WaveFileKind kind;
        uint64_t size;
    };
    static std::optional<Checked> check(const QString& path, uint64_t maximumBytes, QString* error);

    // The whole file after the same checks.
    static std::optional<QByteArray> readAll(const QString& path, uint64_t maximumBytes,
                                             QString* error);

    // The kind of a file from its first bytes; nothing when it is of another format.
    static std::optional<WaveFileKind> kindOf(const QByteArray& start);
};

} // namespace sorvane::ostra
