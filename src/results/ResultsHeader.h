#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace sorvane {

// The header line of a results file, read once: its tab-separated fields (decoded from Mac OS
// Roman) and, when the line did not come whole, why.
struct ResultsHeader {
    QString path;           // the file it was read from, for messages
    QStringList fields;     // every field of the line as far as it was read
    QString problem;        // the line was cut short or is too long; empty when whole
    uint64_t dataStart = 0; // where the first data line begins

    // Up to `responseCount` fields from index `leadingFields` on. A header cut short, or one
    // with fewer labels than `responseCount`, sets `error` (the labels it has are still given).
    QStringList labels(uint32_t leadingFields, uint32_t responseCount,
                       QString* error = nullptr) const;
};

} // namespace sorvane
