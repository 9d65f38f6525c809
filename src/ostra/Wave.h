#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace sorvane::ostra {

// The columns a file's waves can be plotted against: "row" first, then, for a results file, its
// steppers and "day", each one value per point.
struct WaveAxes {
    QStringList names;
    std::vector<std::vector<float>> columns; // parallel to names
    const std::vector<float>* column(const QString& name) const;
};

// One named series of numbers taken from an imported file.
struct Wave {
    QString name;
    QString source; // the absolute path of the file it came from
    std::vector<float> values;
    std::shared_ptr<const WaveAxes> axes; // shared by the waves of one file
    // Which simulation document sent it (its file name), when the sender said so.
    QString document = {};
    // When the file was written: the run it came from.
    QString run = {};
};

struct WaveStatistics {
    float minimum = 0.0f;
    float maximum = 0.0f;
    double mean = 0.0;
    bool empty = true;
};

WaveStatistics statisticsOf(const std::vector<float>& values);

// Where a wave came from, for the wave list: "field-grid.sorvane: Tarnel.txt", or the file's
// name alone when the sender did not name its document.
QString originOf(const Wave& wave);
// The same in full, with the run and the whole path: "field-grid.sorvane, run of 2026-05-01
// 10:20:03: /tmp/…/Tarnel.txt".
QString fullOriginOf(const Wave& wave);

} // namespace sorvane::ostra
