/*
 * Sorts a setting's value into blank, not a number, a number, or a number followed by text, and
 * keeps the text so that messages can quote it. The variant overload takes numeric types directly
 * and turns the rest into text for the other overload, which scans the leading number and judges
 * what follows. Failure shows in the kind, not as an error.
 */
#include "document/SettingNumber.h"

#include "common/NumberText.h"
#include "document/SettingsRecord.h"

namespace sorvane {
namespace {

// "0x10" starts with the number 0, but it is a number in another notation, not 0 with a note.
bool isOtherNotation(QStringView used, QStringView rest) {
    QStringView digits = used.trimmed();
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    // With "-0x1F" split into "-0" and "x1F" this is true; "0xyz" is not caught, since y is no
    // hexadecimal digit.
    return digits == QLatin1String("0") && rest.size() >= 2 &&
           (rest[0] == QLatin1Char('x') || rest[0] == QLatin1Char('X')) &&
           QStringLiteral("0123456789abcdefABCDEF").contains(rest[1]);
}

} // namespace

SettingNumber readSettingNumber(const QString& text) {
    SettingNumber number;
    number.text = text;
    if (text.trimmed().isEmpty())
        return number;
    const std::optional<ScannedFloat> scanned = scanFloat(QStringView(text));
    const QStringView used = QStringView(text).left(qsizetype(scanned ? scanned->length : 0));
    const QStringView rest = QStringView(text).mid(used.size());
    if (!scanned || isOtherNotation(used, rest)) {
        number.kind = SettingNumber::Kind::NotANumber;
        return number;
    }
    number.value = scanned->value;
    // "30 " is a Number, while "30 days" leaves " days" and becomes NumberWithText.
    number.kind = rest.trimmed().isEmpty() ? SettingNumber::Kind::Number
                                           : SettingNumber::Kind::NumberWithText;
    return number;
}

SettingNumber readSettingNumber(const QVariant& value) {
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Nothing is scanned here, so the kind is Number even for an infinite value; SettingsCheck
        // tests finiteness itself.
        SettingNumber number;
        number.text = recordText(value);
        number.kind = SettingNumber::Kind::Number;
        number.value = recordNumber(value);
        return number;
    }
    default:
        return readSettingNumber(recordText(value));
    }
}

} // namespace sorvane
