#pragma once

#include <QString>

namespace sorvane {

// The drag and drop formats of the outline and the set-up tables. All five are private to this
// program; the names are the formats' MIME names.
namespace PasteboardTypes {
inline const QString inputPath = QStringLiteral("InputPathPboardType");
inline const QString outputPath = QStringLiteral("OutputPathPboardType");
inline const QString initialization = QStringLiteral("InitializationPboardType");
inline const QString output = QStringLiteral("OutputPboardType");
inline const QString stepper = QStringLiteral("StepperPboardType");
} // namespace PasteboardTypes

// What a drop would do, with the values the drag and drop code has always used.
enum class DragOperation { None = 0, Copy = 1, Move = 16 };
// Where a drop lands relative to its row.
enum class DropOperation { On = 0, Above = 1 };

} // namespace sorvane
