/*
 * Opens model documents and reads their objects into dictionaries. Opening, with its log message
 * on failure, is kept apart from reading, so a document that is already parsed can go straight to
 * dictionariesFromXml.
 */
#include "document/ModelReader.h"

#include "common/Log.h"
#include "document/ModelObjectReader.h"

namespace sorvane {

ObjectDictionaries dictionariesFromXml(const XmlDocument& document) {
    ObjectDictionaries objects;
    const auto selected = document.query(QStringLiteral("database/object"));
    objects.reserve(static_cast<qsizetype>(selected.size()));
    // One reader serves the whole loop, so texts repeated across objects are decoded once.
    ModelObjectReader reader;
    for (XmlDocument::Node object : selected)
        objects.append(reader.objectDictionary(object));
    return objects;
}

void logUnreadableModelDocument(const QString& path) {
    logLine(QStringLiteral("Error opening XML document %1").arg(path));
}

XmlDocument openModelDocument(const QString& path) {
    if (path.isEmpty())
        return {};
    XmlDocument document = XmlDocument::parseFile(path);
    if (!document)
        logUnreadableModelDocument(path);
    return document;
}

std::optional<ObjectDictionaries> dictionariesFromModelDocument(const QString& path) {
    const XmlDocument document = openModelDocument(path);
    // No result means the document could not be opened; one without objects gives an empty list
    // instead.
    if (!document)
        return std::nullopt;
    return dictionariesFromXml(document);
}

} // namespace sorvane
