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

} // namespace

float sumNumbers(const char*& p, const char* end) {
    float sum = 0.0f;
    float term;
    while (scanNumber(p, end, term))
        sum += term;
    return sum;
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
                             float& previous) {
    const char* p = begin;
    uint32_t repeatedLead = 0;
    bool readOne = false;
    for (uint32_t j = 0; j < columns; ++j) {
        // Whatever lies before the next character that can start a number; a "{" in it opens
        // a group.
        const char* textBegin = skipSeparators(p, end);
        const char* textEnd = textBegin;
        while (textEnd < end && !isNumberStart(*textEnd))
            ++textEnd;
        p = textEnd;
        float value = previous;
        bool read = false;
        if (textEnd != textBegin &&
            std::memchr(textBegin, '{', static_cast<std::size_t>(textEnd - textBegin))) {
            value = sumNumbers(p, end);
            read = true;
        } else {
            read = scanNumber(p, end, value);
        }
        out[j] = value;
        previous = value;
        if (read)
            readOne = true;
        else if (!readOne)
            ++repeatedLead;
    }
    return repeatedLead;
}

} // namespace sorvane
