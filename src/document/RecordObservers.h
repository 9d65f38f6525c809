#pragma once

#include "document/SettingsRecord.h"

#include <QList>

#include <memory>

namespace sorvane {

// The observers one owner has registered on a record, removed together when the owner stops
// observing or goes. The record is not kept alive by them, and one that has already gone is left
// alone.
class RecordObservers {
public:
    RecordObservers() = default;
    ~RecordObservers() { clear(); }
    RecordObservers(const RecordObservers&) = delete;
    RecordObservers& operator=(const RecordObservers&) = delete;

    // Registers `observer` for `key` of `record`; the observers of a record held before are
    // removed first. A null record registers nothing.
    void observe(const SettingsRecordPtr& record, const QString& key,
                 SettingsRecord::Observer observer);
    void clear();

private:
    std::weak_ptr<SettingsRecord> record_;
    QList<SettingsRecord::ObserverId> ids_;
};

} // namespace sorvane
