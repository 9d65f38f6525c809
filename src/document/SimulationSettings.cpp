/*
 * Holds the current settings record and turns changes of its observed keys into signals. A new or
 * loaded record is filled first, then installed, and observed last, so filling it does not count
 * as an edit. Each later change of an observed key passes through handleObservedChange, which
 * reports the values and then one completed change.
 */
#include "document/SimulationSettings.h"

#include "document/SettingKeys.h"
#include "document/SimulationFile.h"

namespace sorvane {

SimulationSettings::SimulationSettings(QObject* parent) : QObject(parent) {}

SimulationSettings::~SimulationSettings() = default;

void SimulationSettings::setTheDictionary(SettingsRecordPtr record) {
    if (record == theDictionary_)
        return;
    // The old record's observers go before the pointer changes, as this may release the last hold
    // on that record.
    observers_.clear();
    theDictionary_ = std::move(record);
    emit dictionaryReplaced();
}

void SimulationSettings::setUpNewDocument() {
    // A record already held keeps its values; only its observed keys are set again.
    if (!theDictionary_) {
        auto record = std::make_shared<SettingsRecord>();
        record->setValue(SettingKeys::startDay, referenceDate());
        record->setValue(SettingKeys::stepsPerDay, QStringLiteral("10"));
        record->setValue(SettingKeys::dimensions, QStringLiteral("{ 1, 1 }"));
        record->setValue(SettingKeys::runLength, QStringLiteral("100"));
        record->setValue(SettingKeys::reportStep, QStringLiteral("10"));
        setTheDictionary(std::move(record));
    }
    observe(newDocumentObservedKeys());
}

bool SimulationSettings::loadDataRepresentation(const QByteArray& bytes, QString* error) {
    // Parsing comes before any change here, so a failed load leaves the present record and its
    // observers in place.
    auto record = SimulationFile::loadDataRepresentation(bytes, error);
    if (!record)
        return false;
    setTheDictionary(std::move(record));
    // Observing starts after dictionaryReplaced, so values that directly connected slots set
    // during that signal are not reported as edits.
    observe(openedDocumentObservedKeys());
    return true;
}

void SimulationSettings::handleObservedChange(const QString& key, const QVariant& oldValue,
                                              const QVariant& newValue) {
    emit observedValueChanged(key, oldValue, newValue);
    noteChangeDone();
}

void SimulationSettings::noteChangeDone() {
    emit changeDone();
}

const QStringList& SimulationSettings::newDocumentObservedKeys() {
    static const QStringList keys{SettingKeys::stepsPerDay, SettingKeys::modelPath,
                                  SettingKeys::dimensions, SettingKeys::runLength,
                                  SettingKeys::reportStep};
    return keys;
}

const QStringList& SimulationSettings::openedDocumentObservedKeys() {
    static const QStringList keys{SettingKeys::startDay,  SettingKeys::stepsPerDay,
                                  SettingKeys::modelPath, SettingKeys::dimensions,
                                  SettingKeys::runLength, SettingKeys::reportStep};
    return keys;
}

void SimulationSettings::observe(const QStringList& keys) {
    // Clearing first keeps a repeated call from reporting each change twice.
    observers_.clear();
    for (const QString& key : keys) {
        observers_.observe(
            theDictionary_, key,
            [this](const QString& k, const QVariant& oldValue, const QVariant& newValue) {
                handleObservedChange(k, oldValue, newValue);
            });
    }
}

} // namespace sorvane
