/*
 * Keeps settings by key and tells observers of a key when it is set, and converts between stored
 * variants, numbers, pairs and dates and their text forms. A change is stored first and announced
 * afterwards, so an observer that reads the record sees the new value. The conversions use single
 * precision for numbers and UTC for dates, and unreadable dates come back invalid.
 */
#include "document/SettingsRecord.h"

#include "common/NumberText.h"

#include <QRegularExpression>

#include <vector>

namespace sorvane {

QString SettingsRecord::text(const QString& key) const {
    return recordText(value(key));
}

void SettingsRecord::setValue(const QString& key, const QVariant& value) {
    // Taken before the change, because observers receive both values; it is invalid when the key
    // was absent. An invalid new value removes the key. There is no comparison of the two, so
    // setting an equal value also notifies.
    const QVariant old = values_.value(key);
    if (value.isValid())
        values_.insert(key, value);
    else
        values_.remove(key);
    // Copy first: an observer may add or remove observers while being told.
    std::vector<Observer> toTell;
    for (const auto& [id, registration] : observers_) {
        if (registration.key == key)
            toTell.push_back(registration.observer);
    }
    // The round works on the copy: an observer added during it waits for the next change, and one
    // removed during it is still called if its turn has not come.
    for (const auto& observer : toTell)
        observer(key, old, value);
}

SettingsRecord::ObserverId SettingsRecord::addObserver(const QString& key, Observer observer) {
    const ObserverId id = nextId_++;
    observers_.emplace(id, Registration{key, std::move(observer)});
    return id;
}

void SettingsRecord::removeObserver(ObserverId id) {
    observers_.erase(id);
}

bool SettingsRecord::isObserved(const QString& key) const {
    for (const auto& [id, registration] : observers_) {
        if (registration.key == key)
            return true;
    }
    return false;
}

float recordNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Float:
        return value.toFloat();
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        // Whole numbers above 16777216 may be rounded by the narrowing: 16777217 becomes 16777216.
        return static_cast<float>(value.toDouble());
    default:
        return floatValue(value.toString());
    }
}

QString recordText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Float:
        return floatText(value.toFloat());
    case QMetaType::Double:
        // Narrowed first, so the text shows the same single-precision value that recordNumber
        // returns for this double.
        return floatText(static_cast<float>(value.toDouble()));
    case QMetaType::QDateTime:
        return dateText(value.toDateTime());
    default:
        return value.toString();
    }
}

QString pairText(float first, float second) {
    return QStringLiteral("{ %1, %2 }").arg(floatText(first), floatText(second));
}

std::pair<float, float> pairFromText(const QString& text) {
    // Like the platform's point parsing: the first number after the opening brace, then the first
    // number after the comma; missing numbers read as 0.
    QStringView view(text);
    const qsizetype brace = view.indexOf(QLatin1Char('{'));
    // Without an opening brace the numbers are ignored altogether: "3, 4" gives 0 and 0, as an
    // empty text does.
    if (brace < 0)
        return {0.0f, 0.0f};
    view = view.mid(brace + 1);
    const float first = floatValue(view);
    const qsizetype comma = view.indexOf(QLatin1Char(','));
    const float second = comma < 0 ? 0.0f : floatValue(view.mid(comma + 1));
    return {first, second};
}

QDateTime referenceDate() {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0), Qt::UTC);
}

QString dateText(const QDateTime& date) {
    // The suffix is fixed text and is true only because the date is converted to UTC first.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QDateTime dateFromText(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})\s*$)"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits and not the calendar, so "2023-02-30" or an hour of 25 gets this
    // far and is refused here.
    if (!day.isValid() || !time.isValid())
        return {};
    // The offset is minutes ahead of UTC: "+0200" gives 120 minutes or 7200 seconds, so 2020-03-01
    // 01:30:00 +0200 becomes 2020-02-29 23:30:00 in UTC.
    const int offsetMinutes = m.captured(8).toInt() * 60 + m.captured(9).toInt();
    const int offsetSeconds = (m.captured(7) == QLatin1String("-") ? -1 : 1) * offsetMinutes * 60;
    // The conversion can cross a year's end: 9999-12-31 23:30:00 -0100 falls in the year 10000 and
    // is refused below.
    const QDateTime date = QDateTime(day, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
    // A date the file form cannot write back (its year in UTC has more or fewer than four
    // digits) is not taken, so a document never reads as one start day and saves as another.
    return isWritableDate(date) ? date : QDateTime();
}

bool isWritableDate(const QDateTime& date) {
    if (!date.isValid())
        return false;
    const int year = date.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

} // namespace sorvane
