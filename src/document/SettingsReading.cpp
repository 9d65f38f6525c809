#include "document/SettingsReading.h"

#include "document/SettingsRecord.h"

namespace sorvane {
namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

QString textOf(const Row& row, const char* key) {
    return recordText(row.value(s(key)));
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
    const qsizetype close = inside.lastIndexOf(QLatin1Char('}'));
    if (close >= 0)
        inside.truncate(close);
    const qsizetype comma = inside.indexOf(QLatin1Char(','));
    pair.first = readSettingNumber(comma < 0 ? inside : inside.left(comma));
    if (comma >= 0)
        pair.second = readSettingNumber(inside.mid(comma + 1));
    return pair;
}

SettingsReading SettingsReading::of(const QVariantMap& settings) {
    SettingsReading reading;
    reading.modelPath = recordText(settings.value(s("modelPath"))).trimmed();
    reading.startDayValue = settings.value(s("startDay"));
    reading.startDay = reading.startDayValue.metaType().id() == QMetaType::QDateTime
                           ? reading.startDayValue.toDateTime()
                           : dateFromText(reading.startDayValue.toString());
    reading.stepsPerDay = readSettingNumber(settings.value(s("stepsPerDay")));
    reading.runLength = readSettingNumber(settings.value(s("runLength")));
    reading.reportStep = readSettingNumber(settings.value(s("reportStep")));
    reading.grid = readSettingPair(recordText(settings.value(s("dimensions"))));

    for (const QVariant& item : settings.value(s("outputs")).toList()) {
        const Row row = item.toMap();
        reading.outputs.push_back({textOf(row, "portPath"), textOf(row, "outputPath")});
    }
    for (const QVariant& item : settings.value(s("initializations")).toList()) {
        const Row row = item.toMap();
        reading.initializations.push_back({textOf(row, "portPath"),
                                           readSettingPair(recordText(row.value(s("coordinates")))),
                                           readSettingNumber(row.value(s("value")))});
    }
    for (const QVariant& item : settings.value(s("steppers")).toList()) {
        const Row row = item.toMap();
        reading.steppers.push_back(
            {textOf(row, "portPath"), readSettingNumber(row.value(s("start"))),
             readSettingNumber(row.value(s("step"))), readSettingNumber(row.value(s("stop")))});
    }
    return reading;
}

} // namespace sorvane
