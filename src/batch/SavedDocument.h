#pragma once

#include "run/RunDocument.h"

namespace sorvane {

// A document file on disk as the run sees it: never edited, so a run never asks to save it.
class SavedDocument : public RunDocument {
public:
    explicit SavedDocument(QString path) : path_(std::move(path)) {}

    bool isDocumentEdited() const override { return false; }
    void saveDocument(std::function<void(bool saved)> didSave) override;
    QString documentPath() const override { return path_; }

private:
    QString path_;
};

} // namespace sorvane
