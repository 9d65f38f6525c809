#pragma once

#include <QString>
#include <QVariant>

namespace sorvane {

// The numeric cell formatter of the set-up tables: values show unchanged, are edited without
// surrounding braces, and an edit is accepted only when the whole text is one finite number.
class SequenceFormatter {
public:
    static QString stringForObjectValue(const QVariant& value);
    static QString editingStringForObjectValue(const QString& value);
    // True when `text` is one number within single precision (white space and line breaks around
    // it allowed); the number
    // goes to `value` and a refusal's message to `errorDescription`, each only when given.
    static bool getObjectValue(float* value, const QString& text, QString* errorDescription);
    // Why a blank text is refused: a number is needed.
    static QString conversionErrorText();
    // Why `text` is refused, in the user's words (numberProblem): not a number, or too large.
    static QString conversionErrorText(const QString& text);
};

} // namespace sorvane
