#include "document/SimulationSettings.h"

#include "document/SimulationFile.h"

namespace sorvane {

SimulationSettings::SimulationSettings(QObject* parent) : QObject(parent) {}

SimulationSettings::~SimulationSettings() = default;

void SimulationSettings::setTheDictionary(SettingsRecordPtr record) {
    if (record == theDictionary_)
        return;
    observers_.clear();
    theDictionary_ = std::move(record);
    emit dictionaryReplaced();
}

void SimulationSettings::setUpNewDocument() {
    if (!theDictionary_) {
        auto record = std::make_shared<SettingsRecord>();
        record->setValue(QStringLiteral("startDay"), referenceDate());
        record->setValue(QStringLiteral("stepsPerDay"), QStringLiteral("10"));
        record->setValue(QStringLiteral("dimensions"), QStringLiteral("{ 1, 1 }"));
        record->setValue(QStringLiteral("runLength"), QStringLiteral("100"));
        record->setValue(QStringLiteral("reportStep"), QStringLiteral("10"));
        setTheDictionary(std::move(record));
    }
    observe(newDocumentObservedKeys());
}

bool SimulationSettings::loadDataRepresentation(const QByteArray& bytes, QString* error) {
    auto record = SimulationFile::loadDataRepresentation(bytes, error);
    if (!record)
        return false;
    setTheDictionary(std::move(record));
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
    static const QStringList keys{QStringLiteral("stepsPerDay"), QStringLiteral("modelPath"),
                                  QStringLiteral("dimensions"), QStringLiteral("runLength"),
                                  QStringLiteral("reportStep")};
    return keys;
}

const QStringList& SimulationSettings::openedDocumentObservedKeys() {
    static const QStringList keys{QStringLiteral("startDay"),  QStringLiteral("stepsPerDay"),
                                  QStringLiteral("modelPath"), QStringLiteral("dimensions"),
                                  QStringLiteral("runLength"), QStringLiteral("reportStep")};
    return keys;
}

void SimulationSettings::observe(const QStringList& keys) {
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
