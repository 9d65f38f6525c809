#pragma once

#include "common/XmlStream.h"
#include "document/ModelObjectPieces.h"

#include <QString>

#include <functional>

namespace sorvane {

// Reads the objects of the model document at `path` ("database/object", in file order) as the
// parser meets them, without building the document, into the same pieces
// ModelObjectReader::readPieces gives, handing each to `take`. Once `take` returns false it is
// given no more, but the rest of the file is still read: only a well-formed document counts.
// Unreadable logs "Error opening XML document <path>", as openModelDocument does; NeedsDocument
// logs nothing, and the document is then to be read with openModelDocument.
XmlStreamOutcome streamModelObjects(const QString& path,
                                    const std::function<bool(const ModelObjectPieces&)>& take);

} // namespace sorvane
