#pragma once

#include <QString>

// The keys of a model object's map, as the model's readers make it and its nodes read it: its
// "class", "id" and "name", a port's "relationships" ({name: {"type", "targets"}}), and, from
// the reader of whole objects, its "attributes" ({name: {"value", "type"}}).
namespace sorvane::ModelObjectKeys {

inline const QString kClass = QStringLiteral("class");
inline const QString kId = QStringLiteral("id");
inline const QString kName = QStringLiteral("name");
inline const QString kRelationships = QStringLiteral("relationships");
inline const QString kType = QStringLiteral("type");
inline const QString kTargets = QStringLiteral("targets");
inline const QString kAttributes = QStringLiteral("attributes");
inline const QString kValue = QStringLiteral("value");

} // namespace sorvane::ModelObjectKeys
