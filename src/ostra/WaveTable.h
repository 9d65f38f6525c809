#pragma once

#include "ostra/Wave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace sorvane::ostra {

// Waves side by side as text: a header of "row" and the waves' names, then one line per point
// (a wave shorter than the others leaves its field empty). Comma-separated for files,
// tab-separated for the clipboard. Numbers are in the shortest form that reads back the same.
class WaveTable {
public:
    static QByteArray csv(const std::vector<const Wave*>& waves);
    static QString tabSeparated(const std::vector<const Wave*>& waves);

    // Writes one "<name>.csv" per wave into `folder`, each whole or not at all; names made
    // unique and safe for a file name. The files written, or nothing with a reason.
    static std::optional<QStringList>
    saveWaves(const QString& folder, const std::vector<const Wave*>& waves, QString* error);

    // A file name for a wave: characters a file name cannot hold become "_".
    static QString fileNameFor(const QString& waveName, const QStringList& taken);
};

} // namespace sorvane::ostra
