#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>

namespace sorvane {

// One row of the "outputs", "initializations" or "steppers" list: text keys, text or number values.
using Row = QVariantMap;
// A list of rows, each element a Row held in a QVariant.
using RowList = QVariantList;

// The simulation settings record: a key-value map with text keys whose values are texts, a date,
// numbers, or lists of rows. An absent key is different from an empty text. Observers register
// for one key and are told the old and the new value of every change of it.
class SettingsRecord {
public:
    using Observer =
        std::function<void(const QString& key, const QVariant& oldValue, const QVariant& newValue)>;
    using ObserverId = int;

    SettingsRecord() = default;
    SettingsRecord(const SettingsRecord&) = delete;
    SettingsRecord& operator=(const SettingsRecord&) = delete;

    bool contains(const QString& key) const { return values_.contains(key); }
    // The value, or an invalid QVariant when the key is absent.
    QVariant value(const QString& key) const { return values_.value(key); }
    QString text(const QString& key) const;
    RowList rows(const QString& key) const { return values_.value(key).toList(); }
    QStringList keys() const { return values_.keys(); }
    const QVariantMap& values() const { return values_; }

    // Sets the value (an invalid QVariant removes the key) and tells the key's observers, even when
    // the value did not change, as a bound control's edit does.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key) { setValue(key, QVariant()); }

    ObserverId addObserver(const QString& key, Observer observer);
    void removeObserver(ObserverId id);
    void removeAllObservers() { observers_.clear(); }
    bool isObserved(const QString& key) const;

private:
    struct Registration {
        QString key;
        Observer observer;
    };
    QVariantMap values_;
    std::map<ObserverId, Registration> observers_; // ordered by registration
    ObserverId nextId_ = 1;
};

using SettingsRecordPtr = std::shared_ptr<SettingsRecord>;

// A value of the record as a number, whether it is held as text or as a number.
float recordNumber(const QVariant& value);
// A value of the record as the text the file holds: texts unchanged, numbers in their shortest
// exact form, dates in the document's date form.
QString recordText(const QVariant& value);

// The pair text form "{ 1, 1 }", and its reading (the form without inner blanks is accepted).
QString pairText(float first, float second);
std::pair<float, float> pairFromText(const QString& text);

// The reference date of a new document: 1 January 2001 00:00:00 UTC.
QDateTime referenceDate();
// "2001-01-01 00:00:00 +0000": always written in UTC.
QString dateText(const QDateTime& date);
// Reads "YYYY-MM-DD HH:MM:SS ±HHMM"; an invalid QDateTime when the text is not of that form or
// the date is not writable.
QDateTime dateFromText(const QString& text);
// True for a valid date whose year in UTC is 1 to 9999: the dates the file form can hold.
bool isWritableDate(const QDateTime& date);

} // namespace sorvane
