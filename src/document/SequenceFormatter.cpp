/*
 * Converts between record values, the text shown while editing and single-precision numbers, and
 * words the message for text that is not a usable number.
 */
#include "document/SequenceFormatter.h"

#include "common/ControlCharacters.h"
#include "common/NumberText.h"
#include "document/SettingsRecord.h"

#include <QCoreApplication>

#include <cmath>

namespace sorvane {
namespace {

// Blanks, tabs and the other horizontal spaces; line breaks are kept.
bool isHorizontalSpace(QChar c) {
    // A tab needs its own test because its category is a control character, not a space separator.
    return c == QLatin1Char('\t') || (c.isSpace() && c.category() == QChar::Separator_Space);
}

} // namespace

QString SequenceFormatter::stringForObjectValue(const QVariant& value) {
    return recordText(value);
}

// Strips outer blanks and then at most one brace from each end. Blanks inside the braces stay: "
// {1 2 } " becomes "1 2 ".
QString SequenceFormatter::editingStringForObjectValue(const QString& value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isHorizontalSpace(value[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(value[end - 1]))
        --end;
    if (begin < end && value[begin] == QLatin1Char('{'))
        ++begin;
    // The range is checked again because the opening brace may have been the whole text; "{" gives
    // an empty string.
    if (begin < end && value[end - 1] == QLatin1Char('}'))
        --end;
    return value.mid(begin, end - begin);
}

bool SequenceFormatter::getObjectValue(float* value, const QString& text,
                                       QString* errorDescription) {
    const auto number = parseWholeFloat(text);
    // A magnitude beyond single precision would be kept as infinity, which no document can hold.
    if (!number || !std::isfinite(*number)) {
        if (errorDescription)
            *errorDescription = conversionErrorText(text);
        return false;
    }
    // `value` may be null when only the check is wanted; on failure it is left untouched.
    if (value)
        *value = *number;
    return true;
}

QString SequenceFormatter::conversionErrorText() {
    return numberProblem(QString());
}

QString SequenceFormatter::conversionErrorText(const QString& text) {
    return numberProblem(text, visibleControlCharacters(text.trimmed()));
}

} // namespace sorvane
