#pragma once

#include "document/RecordObservers.h"
#include "document/SettingsReading.h"
#include "document/SettingsRecord.h"

#include <QObject>

namespace sorvane {

// The settings side of a simulation document, apart from any window: it holds the record
// (`theDictionary`), installs the defaults of a new document, observes the keys that mark the
// document edited, and stops listening to a record once it is replaced.
class SimulationSettings : public QObject {
    Q_OBJECT
public:
    explicit SimulationSettings(QObject* parent = nullptr);
    ~SimulationSettings() override;

    SettingsRecordPtr theDictionary() const { return theDictionary_; }
    // The record as the rules read it; an empty reading while there is no record.
    SettingsReading reading() const {
        return SettingsReading::of(theDictionary_ ? theDictionary_->values() : QVariantMap());
    }
    // Keeps the given record; the one held before is no longer observed. Handing in the record
    // already held changes nothing.
    void setTheDictionary(SettingsRecordPtr record);

    // A new, untitled document: the five defaults, five keys observed ("startDay" is not).
    void setUpNewDocument();
    // A document read from a file: parses the bytes, installs the record and observes six keys.
    // On failure nothing is installed and the reason is given.
    bool loadDataRepresentation(const QByteArray& bytes, QString* error = nullptr);

    // Every observed change comes here and marks the document edited.
    void handleObservedChange(const QString& key, const QVariant& oldValue,
                              const QVariant& newValue);
    // Marks one completed change.
    void noteChangeDone();

    static const QStringList& newDocumentObservedKeys();
    static const QStringList& openedDocumentObservedKeys();

signals:
    // An observed key of the record changed, with its old and new value.
    void observedValueChanged(const QString& key, const QVariant& oldValue,
                              const QVariant& newValue);
    // The document has one more completed change.
    void changeDone();
    // The record was replaced (every view of a key must follow).
    void dictionaryReplaced();

private:
    void observe(const QStringList& keys);

    SettingsRecordPtr theDictionary_;
    RecordObservers observers_;
};

} // namespace sorvane
