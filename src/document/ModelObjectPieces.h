#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sorvane {

// What the tree is built from of one "object" element of a model document, read from a parsed
// document or from a stream of it: the same texts either way. A null text is an absent one.
struct ModelObjectPieces {
    struct Attribute {
        QString name; // the element's "name"
        QString text; // its text content (text and CDATA at any depth); null when it has none
    };
    struct Relationship {
        QString name;   // the element's "name"
        QString type;   // its "type"
        QString idrefs; // its "idrefs", not yet split
    };

    QString type; // the object's "type": its class
    QString id;
    std::vector<Attribute> attributes;       // each "attribute" child with a "name", in file order
    std::vector<Relationship> relationships; // each "relationship" child with a "name", in order
};

// The ids an "idrefs" text names: split at every single blank, so "a  b" names "a", "" and "b".
QStringList splitIdrefs(const QString& idrefs);

} // namespace sorvane
