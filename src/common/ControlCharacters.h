#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace sorvane {

// The first character an XML document cannot hold in its text: a C0 control character other
// than tab, line feed and carriage return. Nothing when the text has none.
std::optional<QChar> firstControlCharacter(QStringView text);

// The text with every such character shown as its picture (U+2401 for U+0001, …), so a message
// can quote it.
QString visibleControlCharacters(QStringView text);

// Why the text cannot go into a document: "The text “a␁b” holds the control character U+0001,
// which a document cannot hold." Nothing when it can.
std::optional<QString> controlCharacterProblem(QStringView text);

} // namespace sorvane
