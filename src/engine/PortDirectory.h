#pragma once

#include "document/ModelReader.h"
#include "document/ModelTree.h"

#include <QHash>
#include <QString>

namespace sorvane {

// Finds ports by the port path the simulation document names them with.
class PortDirectory {
public:
    PortDirectory(const ObjectDictionaries& objects, const ModelTree& tree);

    // The id of the port at `path`. Raises EngineError, naming `use` (for example "the stepper
    // /World/rate"), when no port has that path, when several have it, or when it is not of
    // class `className` (left empty: any port).
    QString idOf(const QString& path, const QString& className, const QString& use) const;

private:
    QMultiHash<QString, const ModelNode*> byPath_;
};

} // namespace sorvane
