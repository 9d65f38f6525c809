#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sorvane {

// Mac OS Roman, the encoding of the simulation document and of the results file's header.
struct MacRomanEncodeError {
    QChar character;    // the first character Mac OS Roman cannot represent
    qsizetype position; // its index in the text
};

QString decodeMacRoman(const QByteArray& bytes);
QString decodeMacRoman(const char* data, qsizetype size);

// The text in Mac OS Roman, or the first character it cannot hold.
std::optional<QByteArray> encodeMacRoman(const QString& text, MacRomanEncodeError* error = nullptr);

} // namespace sorvane
