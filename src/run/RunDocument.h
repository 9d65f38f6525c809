#pragma once

#include <QString>

#include <functional>

namespace sorvane {

// What a run needs of its document: whether it has unsaved changes, a way to save it, and the
// path of its file.
class RunDocument {
public:
    virtual ~RunDocument() = default;

    virtual bool isDocumentEdited() const = 0;
    // Saves the document (asking where, for one never saved) and then calls `didSave` once with
    // whether it was saved, right away or later.
    virtual void saveDocument(std::function<void(bool saved)> didSave) = 0;
    // The full path of the document's file; empty for a document never saved.
    virtual QString documentPath() const = 0;
};

} // namespace sorvane
