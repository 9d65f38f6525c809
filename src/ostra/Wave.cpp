/*
 * Looks up a plot axis by name, sums up a wave's values for display, and words where a wave came
 * from in a short and a full form. The functions keep no state and only read what they are given.
 */
#include "ostra/Wave.h"

#include <QFileInfo>

#include <cmath>

namespace sorvane::ostra {

const std::vector<float>* WaveAxes::column(const QString& name) const {
    const qsizetype index = names.indexOf(name);
    // The index comes from names but is used on columns, so it is checked against both. The
    // returned pointer is good only while these axes live and their columns stay unchanged.
    if (index < 0 || std::size_t(index) >= columns.size())
        return nullptr;
    return &columns[std::size_t(index)];
}

WaveStatistics statisticsOf(const std::vector<float>& values) {
    WaveStatistics statistics;
    double sum = 0.0;
    std::size_t counted = 0;
    for (const float value : values) {
        // Not-a-number says nothing about the range, so it does not count.
        if (std::isnan(value))
            continue;
        // The first number counted sets both ends. Starting from the default 0 would give -3, -1 a
        // maximum of 0 instead of -1.
        if (counted == 0) {
            statistics.minimum = statistics.maximum = value;
        } else {
            statistics.minimum = std::min(statistics.minimum, value);
            statistics.maximum = std::max(statistics.maximum, value);
        }
        sum += value;
        ++counted;
    }
    // Values that are all not-a-number count as empty too.
    statistics.empty = counted == 0;
    statistics.mean = counted == 0 ? 0.0 : sum / double(counted);
    return statistics;
}

QString originOf(const Wave& wave) {
    const QString file = QFileInfo(wave.source).fileName();
    return wave.document.isEmpty() ? file : wave.document + QStringLiteral(": ") + file;
}

QString fullOriginOf(const Wave& wave) {
    QStringList parts;
    if (!wave.document.isEmpty())
        parts << wave.document;
    if (!wave.run.isEmpty())
        parts << QStringLiteral("run of %1").arg(wave.run);
    return parts.isEmpty() ? wave.source
                           : parts.join(QStringLiteral(", ")) + QStringLiteral(": ") + wave.source;
}

} // namespace sorvane::ostra
