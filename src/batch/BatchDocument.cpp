/*
 * Turns a file path into a model tree, either directly or through the simulation document that
 * names the model. openBatchDocument reads the settings record, resolves the model path and then
 * builds the tree with readModelTree; modelTreeForFile looks at the root element first to choose
 * between the two ways. Failures come back as an empty result with a message that begins with the
 * path, and checkNotAnInput uses an opened document to protect its files from being written over.
 */
#include "batch/BatchDocument.h"

#include "batch/BatchOutput.h"
#include "common/FailWith.h"
#include "common/ReadableFile.h"
#include "common/XmlDocument.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/OutputFileCheck.h"
#include "document/SettingKeys.h"
#include "document/SimulationFile.h"

#include <QFileInfo>

namespace sorvane {

bool checkReadableFile(const QString& path, QString* error) {
    if (const auto problem = readableFileProblem(path))
        return failWith(error, QStringLiteral("%1: %2").arg(path, *problem));
    return true;
}

bool checkNotAnInput(const BatchDocument& document, const QString& file, QString* error) {
    // Without a record there are no run files to compare with, so the file passes.
    if (!document.record)
        return true;
    const RunFiles files = runFilesOf(document.record->values(), document.path, &document.tree);
    if (const auto problem = overwrittenRunFile(file, files))
        return failWith(error, QStringLiteral("%1: %2").arg(file, *problem));
    return true;
}

namespace {

// Takes the build by value so that the tree can be moved out instead of copied. A build that
// neither succeeded nor failed is reported as unreadable, without a detail.
std::optional<ModelTree> treeOf(ModelTreeBuild build, const QString& path, QString* error) {
    if (build.built())
        return std::move(build.tree);
    if (build.failed())
        failWith(error,
                 QStringLiteral("%1: not a usable model document (%2)").arg(path, build.failure));
    else
        failWith(error, QStringLiteral("%1: the model document cannot be read").arg(path));
    return std::nullopt;
}

} // namespace

std::optional<ModelTree> readModelTree(const QString& path, QString* error) {
    if (!checkReadableFile(path, error))
        return std::nullopt;
    return treeOf(buildModelTree(path), path, error);
}

std::optional<BatchDocument> openBatchDocument(const QString& path, QString* error) {
    if (!checkReadableFile(path, error))
        return std::nullopt;
    BatchDocument document;
    // The document keeps the absolute path, while messages use the path as the caller gave it.
    document.path = QFileInfo(path).absoluteFilePath();
    QString why;
    document.record = SimulationFile::readFile(document.path, &why);
    if (!document.record) {
        failWith(error, QStringLiteral("%1: not a simulation document (%2)").arg(path, why));
        return std::nullopt;
    }
    const QString modelPath = document.record->text(SettingKeys::modelPath);
    if (modelPath.isEmpty()) {
        failWith(error, QStringLiteral("%1: the document names no model").arg(path));
        return std::nullopt;
    }
    // Must follow the absolute path above, because a relative model path is taken against the
    // document's folder.
    document.modelPath = resolveModelPath(modelPath, document.path);
    auto tree = readModelTree(document.modelPath, &why);
    if (!tree) {
        // The inner reason already starts with the model's path, so the whole reads like
        // "a.sorvane: its model /m/b.xml: not a usable model document (...)".
        failWith(error, QStringLiteral("%1: its model %2").arg(path, why));
        return std::nullopt;
    }
    document.tree = std::move(*tree);
    return document;
}

std::optional<ModelTree> modelTreeForFile(const QString& path, QString* error) {
    if (!checkReadableFile(path, error))
        return std::nullopt;
    QString why;
    const XmlDocument xml = XmlDocument::parseFile(path, &why);
    if (xml.isNull()) {
        failWith(error, QStringLiteral("%1: not an XML document (%2)").arg(path, why));
        return std::nullopt;
    }
    // A model document is built from the parse already made: models can be large.
    if (XmlDocument::name(xml.root()) != QLatin1String("Simulation")) {
        ModelTreeBuild build = ModelTreeBuilder::fromXml(xml);
        logModelTreeBuild(build);
        return treeOf(std::move(build), path, error);
    }
    // A simulation document is read again from disk here, as the parse above served only to tell
    // its kind.
    auto document = openBatchDocument(path, error);
    if (!document)
        return std::nullopt;
    // Only the tree is handed on; the record and the paths end with the local document.
    return std::move(document->tree);
}

} // namespace sorvane
