#pragma once

#include "ostra/Wave.h"
#include "ostra/WaveFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane::ostra {

// The waves of one file.
struct WaveFileContents {
    WaveFileKind kind = WaveFileKind::Output;
    std::vector<Wave> waves;
    uint32_t points = 0; // of every wave of the file
};

// Turns a file's bytes into waves. A results file gives one wave per header label after "day",
// named by the label (Mac OS Roman), its values read as the results reader reads them ("{…}"
// groups summed, a missing field repeating the one before); "row", the steppers and "day" become
// the waves' axes. An output file gives one wave named after the file, one point per line (the
// sum of the line's numbers: the cells of a grid, as a group in the results file sums them).
class WaveImport {
public:
    // The most values (points × waves) one file may give, so a file of tiny fields cannot make
    // Ostra allocate far more than the file's size.
    static constexpr uint64_t maximumValues = uint64_t(1) << 26;

    static std::optional<WaveFileContents> fromBytes(const QString& source, const QByteArray& bytes,
                                                     QString* error);

    // Checks, reads and converts the file at `path`.
    static std::optional<WaveFileContents> fromFile(const QString& path, uint64_t maximumBytes,
                                                    QString* error);

    // "field-yield" for "/data/field-yield.txt".
    static QString outputWaveName(const QString& path);
};

} // namespace sorvane::ostra
