#pragma once

#include "document/SimulationSettings.h"

namespace sorvane {

// The one way the window's undo commands write the record. While it writes, the document knows
// the change is already counted by its undo stack and must not be marked a second time.
class RecordEditor {
public:
    explicit RecordEditor(SimulationSettings& settings) : settings_(settings) {}

    // An invalid value removes the key.
    void write(const QString& key, const QVariant& value);
    QVariant read(const QString& key) const;
    bool isWriting() const { return writing_ > 0; }

private:
    SimulationSettings& settings_;
    int writing_ = 0;
};

} // namespace sorvane
