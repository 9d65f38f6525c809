#pragma once

#include "common/XmlDocument.h"
#include "document/SettingsRecord.h"

#include <QByteArray>
#include <QString>

namespace sorvane {

// The simulation document file: XML with root "Simulation", written in Mac OS Roman. The same
// file is the engine's input.
namespace SimulationFile {

// The record as an XML document, elements in the order the file always has.
XmlDocument convertToXML(const SettingsRecord& record);

// The complete file text: a declaration naming the encoding, then the document, in Mac OS Roman.
// Nothing, with a reason naming the value and the character, when a value holds a control
// character (XML cannot hold one) or a character Mac OS Roman cannot, or is a date outside the
// years 1 to 9999 in UTC.
std::optional<QByteArray> fileBytes(const SettingsRecord& record, QString* error = nullptr);

// Stores `currentLocation` (the document's location before this save; empty for a never-saved
// document, which removes the key) as "lastPath", then writes the file atomically: a failed
// write leaves any previous file whole.
bool writeToURL(const SettingsRecord& record, const QString& destination,
                const QString& currentLocation, QString* error = nullptr);

// A new record from a parsed document; nothing, with a reason, when a required element is missing.
SettingsRecordPtr convertFromXML(const XmlDocument& document, QString* error = nullptr);

// Parses the bytes (in whatever encoding they declare) and converts them.
SettingsRecordPtr loadDataRepresentation(const QByteArray& bytes, QString* error = nullptr);

// The largest simulation document read: real ones are a few kilobytes, and a parse of much more
// would hold a run or the window for minutes.
constexpr qint64 maxDocumentBytes = qint64(64) << 20;

// The bytes of a simulation document on disk: a regular file of at most maxDocumentBytes.
std::optional<QByteArray> readDocumentBytes(const QString& path, QString* error = nullptr);

// Reads a file from disk.
SettingsRecordPtr readFile(const QString& path, QString* error = nullptr);

} // namespace SimulationFile
} // namespace sorvane
