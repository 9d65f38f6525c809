#pragma once

#include <QString>
#include <QVariant>

namespace sorvane {

// One number of the settings as its text reads. The document's reading takes the leading number
// of a text and passes over what follows; a text with no number at all is kept apart here so that
// it is refused rather than read as 0.
struct SettingNumber {
    enum class Kind {
        Empty,          // absent or only white space
        NotANumber,     // text without a leading decimal number ("abc", "nan", "inf", "0x10")
        Number,         // one number and nothing else
        NumberWithText, // a number followed by other text ("30 days"): the number is taken
    };

    QString text; // as the record holds it
    Kind kind = Kind::Empty;
    float value = 0.0f; // the number taken; 0 unless the kind is Number or NumberWithText

    bool hasNumber() const { return kind == Kind::Number || kind == Kind::NumberWithText; }
    bool isEmpty() const { return kind == Kind::Empty; }
};

// Reads a value of the record: a number held as a number, or a text.
SettingNumber readSettingNumber(const QVariant& value);
SettingNumber readSettingNumber(const QString& text);

} // namespace sorvane
