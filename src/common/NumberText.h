#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sorvane {

// A float read from the start of a text, and how many characters of the text it used.
struct ScannedFloat {
    float value = 0.0f;
    std::size_t length = 0; // characters consumed, counting skipped leading white space
};

// Reads one decimal number at the start of `text`: leading white space (blanks, tabs, line breaks)
// is skipped, then an optional sign, digits with an optional full stop and fraction, and an
// optional exponent. A magnitude beyond single precision gives plus or minus infinity. Nothing
// when the text does not begin with a number.
std::optional<ScannedFloat> scanFloat(std::string_view text);
std::optional<ScannedFloat> scanFloat(QStringView text);
// The same reading over [first, last), for callers that scan long buffers number by number.
std::optional<ScannedFloat> scanFloat(const char* first, const char* last);

// The leading decimal number of a text, 0 when there is none.
float floatValue(QStringView text);
float floatValue(std::string_view text);

// The number, when the whole text apart from surrounding white space (any Unicode space, line
// breaks) is one number.
std::optional<float> parseWholeFloat(QStringView text);

// Shortest text that reads back as exactly the same float.
QString floatText(float value);

// "1 row", "1,440 rows": a count with thousands separators, and its noun in the right number.
QString countedText(unsigned long long count, const QString& singular, const QString& plural);

// Why `text` is not a number a document can hold, in the user's words: "“abc” is not a number.",
// "“1e400” is too large: the largest number allowed is 3.4028235e+38.", or, for a blank text,
// that a number is needed. Empty when it is one. `shown` is the text as the user should see it
// (control characters made visible), `text` itself when empty.
QString numberProblem(const QString& text, const QString& shown = QString());

} // namespace sorvane
