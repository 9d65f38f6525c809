#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

#include "common/XmlDocument.h"

namespace sorvane {

// One object of a model document, as read and not yet interpreted:
//   "class"         the object's "type" text (for example "QXLEVEL")
//   "id"            the object's "id" text
//   "attributes"    QVariantList of QVariantMap, one per "attribute" child in file order: every
//                   XML attribute of the element by name, then "value" = the element's text
//                   (set last, so it replaces an XML attribute called "value")
//   "relationships" QVariantMap from relationship name to a QVariantMap with "type" and
//                   "targets" (QStringList: "idrefs" split at every single blank; absent when
//                   the element has no "idrefs"); a later relationship of the same name wins
// An XML attribute that is absent leaves its key absent. Every value is text.
using ObjectDictionary = QVariantMap;
using ObjectDictionaries = QList<ObjectDictionary>;

// The objects of the model document at `path` ("database/object", in file order). Nothing for
// an empty path (no message) and for a file that cannot be read or parsed, which logs
// "Error opening XML document <path>". A "relationship" element without a "name" is skipped:
// nothing could ever look it up. Reading never touches the network, a DTD or an outside entity.
std::optional<ObjectDictionaries> dictionariesFromModelDocument(const QString& path);

// The model document at `path`, parsed the safe way; a null document for an empty path (no
// message) and for a file that cannot be read or parsed, which logs
// "Error opening XML document <path>".
XmlDocument openModelDocument(const QString& path);

// Logs that the model document at `path` cannot be read: "Error opening XML document <path>".
void logUnreadableModelDocument(const QString& path);

// The objects of an already parsed model document; empty when it holds none.
ObjectDictionaries dictionariesFromXml(const XmlDocument& document);

} // namespace sorvane
