/*
 * Turns the loose record of variants into a typed reading, keeping the original texts beside the
 * numbers. Nothing is refused here: values that cannot be read are marked by their kind, by a
 * missing brace or by an invalid date, and SettingsCheck judges them. Pairs are split into two
 * texts first, and each goes through readSettingNumber.
 */
#include "document/SettingsReading.h"

#include "document/SettingKeys.h"
#include "document/SettingsRecord.h"

namespace sorvane {
namespace {

QString textOf(const Row& row, QLatin1StringView key) {
    return recordText(row.value(key));
}

} // namespace

SettingPair readSettingPair(const QString& text) {
    // The first number after the opening brace, then the first after the comma.
    SettingPair pair;
    pair.text = text;
    const qsizetype brace = text.indexOf(QLatin1Char('{'));
    pair.braced = brace >= 0;
    if (!pair.braced)
        return pair;
    QString inside = text.mid(brace + 1);
    // The closing brace is optional: without it the rest of the text is used. With it, "{ 64, 32
    // }" leaves " 64, 32 ".
    const qsizetype close = inside.lastIndexOf(QLatin1Char('}'));
    if (close >= 0)
        inside.truncate(close);
    const qsizetype comma = inside.indexOf(QLatin1Char(','));
    // Cutting at the comma keeps the second number out of the first one's text, which would
    // otherwise count as NumberWithText. With no comma, second stays Empty.
    pair.first = readSettingNumber(comma < 0 ? inside : inside.left(comma));
    if (comma >= 0)
        pair.second = readSettingNumber(inside.mid(comma + 1));
    return pair;
}

SettingsReading SettingsReading::of(const QVariantMap& settings) {
    SettingsReading reading;
    // The model path is trimmed here; port and output paths keep their white space, and the checks
    // trim for themselves where needed.
    reading.modelPath = recordText(settings.value(SettingKeys::modelPath)).trimmed();
    reading.startDayValue = settings.value(SettingKeys::startDay);
    reading.startDay = reading.startDayValue.metaType().id() == QMetaType::QDateTime
                           ? reading.startDayValue.toDateTime()
                           : dateFromText(reading.startDayValue.toString());
    reading.stepsPerDay = readSettingNumber(settings.value(SettingKeys::stepsPerDay));
    reading.runLength = readSettingNumber(settings.value(SettingKeys::runLength));
    reading.reportStep = readSettingNumber(settings.value(SettingKeys::reportStep));
    reading.grid = readSettingPair(recordText(settings.value(SettingKeys::dimensions)));

    // Every item gives one entry, even one that is no map and so reads as blank fields. Indexes
    // therefore match the record's rows, which the row number of a SettingProblem relies on. The
    // same holds for the two lists below.
    for (const QVariant& item : settings.value(SettingKeys::outputs).toList()) {
        const Row row = item.toMap();
        reading.outputs.push_back(
            {textOf(row, SettingKeys::portPath), textOf(row, SettingKeys::outputPath)});
    }
    for (const QVariant& item : settings.value(SettingKeys::initializations).toList()) {
        const Row row = item.toMap();
        reading.initializations.push_back(
            {textOf(row, SettingKeys::portPath),
             readSettingPair(recordText(row.value(SettingKeys::coordinates))),
             readSettingNumber(row.value(SettingKeys::value))});
    }
    for (const QVariant& item : settings.value(SettingKeys::steppers).toList()) {
        const Row row = item.toMap();
        reading.steppers.push_back({textOf(row, SettingKeys::portPath),
                                    readSettingNumber(row.value(SettingKeys::start)),
                                    readSettingNumber(row.value(SettingKeys::step)),
                                    readSettingNumber(row.value(SettingKeys::stop))});
    }
    return reading;
}

} // namespace sorvane
