/*
 * Finds, shows and reports control characters that a document cannot hold; the one test in
 * isRefused decides for all three functions.
 */
#include "common/ControlCharacters.h"

namespace sorvane {
namespace {

bool isRefused(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
}

} // namespace

std::optional<QChar> firstControlCharacter(QStringView text) {
    for (QChar c : text) {
        if (isRefused(c))
            return c;
    }
    return std::nullopt;
}

QString visibleControlCharacters(QStringView text) {
    QString shown;
    shown.reserve(text.size());
    // Unicode's control pictures start at U+2400 in the same order, so U+0007 becomes U+2407 and
    // the length stays the same.
    for (QChar c : text)
        shown.append(isRefused(c) ? QChar(char16_t(0x2400 + c.unicode())) : c);
    return shown;
}

std::optional<QString> controlCharacterProblem(QStringView text) {
    // Only the first such character is named, though the quoted text shows each as a picture.
    const auto c = firstControlCharacter(text);
    if (!c)
        return std::nullopt;
    return QStringLiteral("The text “%1” holds the control character U+%2, which a document "
                          "cannot hold.")
        .arg(visibleControlCharacters(text),
             QStringLiteral("%1").arg(c->unicode(), 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace sorvane
