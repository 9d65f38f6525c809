/*
 * Takes SHA-256 digests of a run's input files and words the differences between two such sets.
 * `of` reads each file through `digestOf`, which turns a failed read into an EngineError, so a set
 * is either complete or not made at all. `changeSince` works only on the stored paths and digests
 * and reads no file.
 */
#include "engine/InputDigests.h"

#include "common/FileDigest.h"
#include "engine/EngineError.h"

#include <QStringList>

#include <algorithm>

namespace sorvane {
namespace {

QString digestOf(const QString& path, const QString& what) {
    QString error;
    const std::optional<QString> digest = fileSha256(path, &error);
    // The three texts go into one `arg` call, which fills all places in a single pass, so a path
    // that itself contains "%1" stays as it is.
    if (!digest)
        throw EngineError(QStringLiteral("cannot read %1 %2: %3").arg(what, path, error));
    return *digest;
}

} // namespace

InputDigests InputDigests::of(const QString& documentPath, const QString& modelPath,
                              std::vector<QString> dataFiles) {
    InputDigests digests;
    digests.documentPath = documentPath;
    digests.documentSha256 = digestOf(documentPath, QStringLiteral("the simulation document"));
    digests.modelPath = modelPath;
    digests.modelSha256 = digestOf(modelPath, QStringLiteral("the model document"));
    // `unique` drops only neighbouring equals, so the sort must come first: b, a, b becomes a, b,
    // and b is read once.
    std::sort(dataFiles.begin(), dataFiles.end());
    dataFiles.erase(std::unique(dataFiles.begin(), dataFiles.end()), dataFiles.end());
    for (const QString& path : dataFiles)
        digests.dataFiles.emplace_back(path, digestOf(path, QStringLiteral("the data file")));
    return digests;
}

QString InputDigests::changeSince(const InputDigests& earlier) const {
    QStringList changes;
    // A different path hides the digest comparison, so each document adds at most one message.
    if (documentPath != earlier.documentPath)
        changes << QStringLiteral("the simulation document is %1 now, the run was of %2")
                       .arg(documentPath, earlier.documentPath);
    else if (documentSha256 != earlier.documentSha256)
        changes << QStringLiteral("the simulation document %1 changed").arg(documentPath);
    if (modelPath != earlier.modelPath)
        changes << QStringLiteral("the model document is %1 now, the run used %2")
                       .arg(modelPath, earlier.modelPath);
    else if (modelSha256 != earlier.modelSha256)
        changes << QStringLiteral("the model document %1 changed").arg(modelPath);
    // Plain pairs rather than structured bindings: clang before 16 cannot capture a binding.
    for (const auto& file : dataFiles) {
        const QString& path = file.first;
        const auto before = std::find_if(earlier.dataFiles.begin(), earlier.dataFiles.end(),
                                         [&](const auto& kept) { return kept.first == path; });
        if (before == earlier.dataFiles.end())
            changes << QStringLiteral("the data file %1 was not read by the run").arg(path);
        else if (before->second != file.second)
            changes << QStringLiteral("the data file %1 changed").arg(path);
    }
    // The loop above cannot see files that only the earlier set has. With a, b earlier and b, c
    // now, it reports c, and this one reports a.
    for (const auto& kept : earlier.dataFiles) {
        const QString& path = kept.first;
        if (std::none_of(dataFiles.begin(), dataFiles.end(),
                         [&](const auto& file) { return file.first == path; }))
            changes << QStringLiteral("the data file %1 is no longer read").arg(path);
    }
    return changes.join(QStringLiteral("; "));
}

} // namespace sorvane
