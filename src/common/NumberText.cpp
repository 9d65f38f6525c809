#include "common/NumberText.h"

#include <fast_float/fast_float.h>

#include <QCoreApplication>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace sorvane {
namespace {

bool isScannerSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<ScannedFloat> scanFloat(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isScannerSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    float magnitude = 0.0f;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + i;
    const auto result =
        fast_float::from_chars(first, last, magnitude, fast_float::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // The grammar was checked above, so only the exponent can be out of range: decide
        // between overflow and underflow by the sign of the exponent.
        const std::string_view body(first, static_cast<std::size_t>(last - first));
        const auto e = body.find_first_of("eE");
        const bool underflow =
            e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        magnitude = underflow ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;
    }
    return ScannedFloat{negative ? -magnitude : magnitude, i};
}

namespace {

// Plain decimals ("1234.567") are by far the most common numbers in long files. When the
// digits fit in 24 bits and at most ten follow the point, the float quotient of two exactly
// representable floats is the correctly rounded value, the same one fast_float gives.
std::optional<ScannedFloat> scanPlainDecimal(const char* first, const char* p, const char* last,
                                             bool negative) {
    static constexpr float powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    uint32_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    const char* q = p;
    while (q < last && isDigit(*q) && digits < 9) {
        mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
        ++q;
        ++digits;
    }
    if (q < last && *q == '.') {
        ++q;
        while (q < last && isDigit(*q) && digits < 9) {
            mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
            ++q;
            ++digits;
            ++fractionDigits;
        }
    }
    if (digits == 0 || digits >= 9 || mantissa > (1u << 24) || fractionDigits > 10)
        return std::nullopt;
    if (q < last && (isDigit(*q) || *q == 'e' || *q == 'E' || *q == '.'))
        return std::nullopt;
    float value = static_cast<float>(mantissa) / powersOfTen[fractionDigits];
    if (negative)
        value = -value;
    return ScannedFloat{value, static_cast<std::size_t>(q - first)};
}

} // namespace

std::optional<ScannedFloat> scanFloat(const char* first, const char* last) {
    const char* p = first;
    while (p < last && isScannerSpace(*p))
        ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == last || !(isDigit(*p) || *p == '.'))
        return std::nullopt;
    if (auto plain = scanPlainDecimal(first, p, last, negative))
        return plain;
    // fast_float would also take "inf" and "nan", which are not numbers here; the sign has been
    // read and the next character is a digit or a point, so it cannot meet them.
    float value = 0.0f;
    const auto result = fast_float::from_chars(p, last, value, fast_float::chars_format::general);
    if (result.ec == std::errc() && !std::isinf(value))
        return ScannedFloat{negative ? -value : value,
                            static_cast<std::size_t>(result.ptr - first)};
    return scanFloat(std::string_view(first, static_cast<std::size_t>(last - first)));
}

std::optional<ScannedFloat> scanFloat(QStringView text) {
    // Only ASCII can be part of a number; anything else ends the scan like any other character.
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(std::min<qsizetype>(text.size(), 64)));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x7f)
            break;
        ascii.push_back(static_cast<char>(u));
    }
    return scanFloat(std::string_view(ascii));
}

float floatValue(std::string_view text) {
    const auto scanned = scanFloat(text);
    return scanned ? scanned->value : 0.0f;
}

float floatValue(QStringView text) {
    const auto scanned = scanFloat(text);
    return scanned ? scanned->value : 0.0f;
}

std::optional<float> parseWholeFloat(QStringView text) {
    // White space is trimmed by one rule at both ends, any Unicode space included (a no-break
    // space pasted before a number as after it).
    qsizetype begin = 0;
    while (begin < text.size() && text[begin].isSpace())
        ++begin;
    text = text.mid(begin);
    const auto scanned = scanFloat(text);
    if (!scanned)
        return std::nullopt;
    for (qsizetype i = static_cast<qsizetype>(scanned->length); i < text.size(); ++i) {
        if (!text[i].isSpace())
            return std::nullopt;
    }
    return scanned->value;
}

QString floatText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString countedText(unsigned long long count, const QString& singular, const QString& plural) {
    return QStringLiteral("%1 %2").arg(QLocale(QLocale::English).toString(count),
                                       count == 1 ? singular : plural);
}

QString numberProblem(const QString& text, const QString& shown) {
    const QString seen = (shown.isEmpty() ? text : shown).trimmed();
    if (seen.isEmpty())
        return QCoreApplication::translate("NumberText", "A number is needed here, such as 2.5 or "
                                                         "1e-3.");
    const std::optional<float> number = parseWholeFloat(text);
    if (!number)
        return QCoreApplication::translate("NumberText", "“%1” is not a number.").arg(seen);
    if (std::isinf(*number)) {
        const float largest = std::numeric_limits<float>::max();
        return *number > 0
                   ? QCoreApplication::translate("NumberText", "“%1” is too large: the largest "
                                                               "number allowed is %2.")
                         .arg(seen, floatText(largest))
                   : QCoreApplication::translate("NumberText",
                                                 "“%1” is too large a negative "
                                                 "number: the smallest allowed is %2.")
                         .arg(seen, floatText(-largest));
    }
    return {};
}

} // namespace sorvane
