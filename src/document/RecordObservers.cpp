/*
 * Ties a set of observer ids to the one record they were registered on, so they can be removed
 * together.
 */
#include "document/RecordObservers.h"

namespace sorvane {

void RecordObservers::observe(const SettingsRecordPtr& record, const QString& key,
                              SettingsRecord::Observer observer) {
    // Ids mean something only to the record that gave them, so they are dropped before another
    // record's are added. A record already gone locks to null.
    if (record_.lock() != record)
        clear();
    if (!record)
        return;
    record_ = record;
    ids_.append(record->addObserver(key, std::move(observer)));
}

void RecordObservers::clear() {
    if (const auto record = record_.lock()) {
        for (const auto id : ids_)
            record->removeObserver(id);
    }
    ids_.clear();
    record_.reset();
}

} // namespace sorvane
