#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace sorvane {

// What a run was made from, by the SHA-256 of each file's bytes: the simulation document, the
// model document, and the data and weather files the model read (by resolved path, sorted).
struct InputDigests {
    QString documentPath;
    QString documentSha256;
    QString modelPath;
    QString modelSha256;
    std::vector<std::pair<QString, QString>> dataFiles; // path, digest

    // The digests of these files now. Raises EngineError for a file that cannot be read.
    static InputDigests of(const QString& documentPath, const QString& modelPath,
                           std::vector<QString> dataFiles);

    // What differs from `earlier`, in the user's words ("the model document /a/m.xml changed");
    // empty when nothing does.
    QString changeSince(const InputDigests& earlier) const;
};

} // namespace sorvane
