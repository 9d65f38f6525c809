#include "batch/SavedDocument.h"

namespace sorvane {

void SavedDocument::saveDocument(std::function<void(bool saved)> didSave) {
    // Nothing is ever unsaved: the file is the document.
    if (didSave)
        didSave(true);
}

} // namespace sorvane
