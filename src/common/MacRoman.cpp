/*
 * Converts between Mac Roman bytes and QString by table. The table is filled through iconv on
 * first use and serves both directions: decoding indexes it by byte, encoding searches it for the
 * character. Bytes and characters below 0x80 are ASCII and bypass it.
 */
#include "common/MacRoman.h"

#include <array>
#include <iconv.h>

namespace sorvane {
namespace {

// iconv does the conversion once per byte value; the tables then serve every later call without
// a converter per call (the results header and every document pass through here).
struct MacRomanTables {
    std::array<char16_t, 256> toUnicode{};
    bool ok = false;

    MacRomanTables() {
        iconv_t cd = iconv_open("UTF-16LE", "MACINTOSH");
        // Without a converter ok stays false, and encodeMacRoman then refuses characters from 0x80
        // up.
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        ok = true;
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[8] = {};
            char* inp = &in;
            char* outp = out;
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
                toUnicode[b] = 0xfffd;
            } else {
                // UTF-16LE puts the low byte first: 0x8E, which is é, gives E9 00 and so 0x00E9.
                toUnicode[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                     (static_cast<unsigned char>(out[1]) << 8));
            }
            // Resets the converter so that no state carries over to the next byte.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(cd);
    }
};

const MacRomanTables& tables() {
    // A function-local static is built once, even when several threads make the first call
    // together.
    static const MacRomanTables t;
    return t;
}

} // namespace

QString decodeMacRoman(const char* data, qsizetype size) {
    const auto& t = tables();
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        out[i] = b < 0x80 ? QChar(b) : QChar(t.toUnicode[b]);
    }
    return text;
}

QString decodeMacRoman(const QByteArray& bytes) {
    return decodeMacRoman(bytes.constData(), bytes.size());
}

std::optional<QByteArray> encodeMacRoman(const QString& text, MacRomanEncodeError* error) {
    const auto& t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        int found = -1;
        for (int b = 0x80; b < 256 && t.ok; ++b) {
            if (t.toUnicode[b] == u) {
                found = b;
                break;
            }
        }
        // A character beyond U+FFFF is two UTF-16 units; the first is not in the table, so
        // encoding stops at its index.
        if (found < 0) {
            if (error)
                *error = {text[i], i};
            return std::nullopt;
        }
        out.push_back(static_cast<char>(found));
    }
    return out;
}

} // namespace sorvane
