#include "run/LaunchedRun.h"

#include "common/Log.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/OutputFileCheck.h"
#include "document/SettingKeys.h"
#include "document/SimulationFile.h"

#include <QFileInfo>

namespace sorvane {

LaunchedRun LaunchedRun::ofSavedDocument(const QString& path, QString* problem) {
    LaunchedRun run;
    run.documentPath = QFileInfo(path).absoluteFilePath();
    // The one reading of the document for this run: the record kept here is the one its results
    // are read with, whatever the window or the file holds later.
    logLine(QStringLiteral("Reading %1 for its run.").arg(run.documentPath));
    QString why;
    run.record = SimulationFile::readFile(run.documentPath, &why);
    if (!run.record) {
        if (problem)
            *problem = why;
        return run;
    }
    const QString modelPath =
        resolveModelPath(run.record->text(SettingKeys::modelPath).trimmed(), run.documentPath);
    ModelTreeBuild build = buildModelTree(modelPath);
    if (build.built())
        run.tree = std::make_shared<const ModelTree>(std::move(build.tree));
    else if (problem)
        *problem = build.failure;
    return run;
}

std::optional<QString> LaunchedRun::outputFileProblem() const {
    if (!record)
        return std::nullopt;
    const QVariantMap settings = record->values();
    const auto problems =
        checkOutputFiles(settings, runFilesOf(settings, documentPath, tree.get(), resultsPath()));
    if (problems.empty())
        return std::nullopt;
    return problems.front().message;
}

std::vector<ModelNode*> LaunchedRun::topLevelNodes() const {
    return tree ? tree->topLevelNodes() : std::vector<ModelNode*>{};
}

} // namespace sorvane
