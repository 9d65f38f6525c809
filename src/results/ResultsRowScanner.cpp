#include "results/ResultsRowScanner.h"

#include "common/NumberText.h"

#include <cstring>

namespace sorvane {
namespace {

// The white space of the C library's "%*s".
inline bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
inline bool isSeparator(char c) {
    return c == '\t' || c == ',' || c == ' ' || c == '\r';
}
inline bool isNumberStart(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

inline const char* skipSeparators(const char* p, const char* end) {
    while (p < end && isSeparator(*p))
        ++p;
    return p;
}

inline bool scanNumber(const char*& p, const char* end, float& value) {
    const char* q = skipSeparators(p, end);
    const auto scanned = scanFloat(q, end);
    if (!scanned)
        return false;
    value = scanned->value;
    p = q + scanned->length;
    return true;
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Nearly every field of a long file is a short plain decimal: an optional minus, digits with an
// optional point and fraction, eight digits at most in all, a value of at most 2^24, and nothing
// after it that could continue a number. Such a number is the quotient of two exactly
// representable floats, and the float division rounds it correctly: the value scanFloat gives
// for the same text. Reading it here, without a call per field, is most of a reading's speed;
// anything else is left to scanFloat. `p` moves past the number only when one was read.
inline bool readPlainDecimal(const char*& p, const char* end, float& value) {
    static constexpr float powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative)
        ++q;
    // Longer digit strings wrap the mantissa, and are refused by their count below.
    uint32_t mantissa = 0;
    const char* digitsBegin = q;
    while (q < end && isDigit(*q)) {
        mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
        ++q;
    }
    std::size_t digits = static_cast<std::size_t>(q - digitsBegin);
    std::size_t fractionDigits = 0;
    if (q < end && *q == '.') {
        const char* fractionBegin = ++q;
        while (q < end && isDigit(*q)) {
            mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
            ++q;
        }
        fractionDigits = static_cast<std::size_t>(q - fractionBegin);
        digits += fractionDigits;
    }
    if (digits == 0 || digits > 8 || mantissa > (1u << 24))
        return false;
    if (q < end && (*q == '.' || *q == 'e' || *q == 'E'))
        return false;
    value = static_cast<float>(mantissa) / powersOfTen[fractionDigits];
    if (negative)
        value = -value;
    p = q;
    return true;
}

// Any other field at `p` (after its separators): whatever lies before the next character that
// can start a number, where a "{" opens a group, then the number or the group.
bool readField(const char*& p, const char* end, float& value, int32_t groupIndex) {
    const char* textEnd = p;
    while (textEnd < end && !isNumberStart(*textEnd))
        ++textEnd;
    const bool group =
        textEnd != p && std::memchr(p, '{', static_cast<std::size_t>(textEnd - p)) != nullptr;
    p = textEnd;
    if (group) {
        value = groupIndex < 0 ? sumNumbers(p, end)
                               : pickNumber(p, end, static_cast<uint32_t>(groupIndex));
        return true;
    }
    return scanNumber(p, end, value);
}

} // namespace

float sumNumbers(const char*& p, const char* end) {
    float sum = 0.0f;
    float term;
    while (scanNumber(p, end, term))
        sum += term;
    return sum;
}

float pickNumber(const char*& p, const char* end, uint32_t index) {
    float picked = 0.0f;
    float term;
    for (uint32_t k = 0; scanNumber(p, end, term); ++k)
        if (k == index)
            picked = term;
    return picked;
}

RowSpan scanRowSpan(const char* begin, const char* end, bool atFileEnd, uint32_t leading) {
    RowSpan span;
    const char* p = begin;
    auto ranOut = [&] {
        span.status = atFileEnd ? RowSpan::Status::End : RowSpan::Status::NeedMore;
        return span;
    };
    for (uint32_t field = 0; field < leading; ++field) {
        while (p < end && isFieldSpace(*p))
            ++p;
        if (p == end)
            return ranOut();
        if (field == 0)
            span.firstField = p;
        while (p < end && !isFieldSpace(*p))
            ++p;
        if (p == end)
            return ranOut();
    }
    if (leading == 0)
        span.firstField = p;
    const char* lineFeed =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineFeed) {
        if (!atFileEnd || p == end)
            return ranOut();
        // The last line of a file without a final line feed.
        span.status = RowSpan::Status::Complete;
        span.restBegin = p;
        span.restEnd = end;
        span.next = end;
        return span;
    }
    span.status = RowSpan::Status::Complete;
    span.restBegin = p;
    span.restEnd = lineFeed;
    span.next = lineFeed + 1;
    return span;
}

uint32_t parseResponseFields(const char* begin, const char* end, uint32_t columns, float* out,
                             float& previous, int32_t groupIndex) {
    const char* p = begin;
    uint32_t firstRead = columns;
    for (uint32_t j = 0; j < columns; ++j) {
        p = skipSeparators(p, end);
        float value;
        if (readPlainDecimal(p, end, value) || readField(p, end, value, groupIndex)) {
            if (firstRead == columns)
                firstRead = j;
        } else {
            value = j > 0 ? out[j - 1] : previous;
        }
        out[j] = value;
    }
    if (columns > 0)
        previous = out[columns - 1];
    // The values before the first one read repeat the value the row began with.
    return firstRead;
}

} // namespace sorvane
