#pragma once

#include "ostra/Wave.h"

#include <QObject>

#include <vector>

namespace sorvane::ostra {

// Every imported wave, in import order. A file imported again replaces the waves it gave before,
// in the place they held.
class WaveStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<Wave>& waves() const { return waves_; }

    // Adds the waves of `source`; returns how many waves of an earlier import of it they replace.
    std::size_t replaceSource(const QString& source, std::vector<Wave> waves);

signals:
    void aboutToChange();
    void changed();

private:
    std::vector<Wave> waves_;
};

} // namespace sorvane::ostra
