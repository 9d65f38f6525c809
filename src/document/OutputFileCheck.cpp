/*
 * Finds output files that would write over something the run depends on, or over one another. Each
 * path is first turned into a FileIdentity, so comparisons are made between files and not
 * spellings. runFilesOf gathers the run's paths from the settings and the model tree, namedFiles
 * pairs their identities with wording for messages, and matchIn looks a candidate up among them,
 * both for the output rows and for a single path.
 */
#include "document/OutputFileCheck.h"

#include "document/ModelPaths.h"
#include "document/ModelTree.h"
#include "document/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <vector>

namespace sorvane {
namespace {

// What a path stands for: the file's device and inode, or, for a file not there yet, its
// folder's and its name. A path whose folder is not there either is kept by its spelling.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    QString name;
    bool stream = false; // a FIFO or a device, written into rather than replaced

    // `stream` describes the file and takes no part in the comparison. `name` does: an existing
    // folder /out has an empty name, while a missing /out/a.csv carries the same device and inode
    // with the name "a.csv", so the two stay apart.
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && name == other.name;
    }
};

FileIdentity identityOf(const QString& path) {
    struct stat info {};
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // stat follows links, so a link and its target get one identity.
    if (::stat(QFile::encodeName(absolute).constData(), &info) == 0)
        return {info.st_dev, info.st_ino, {}, S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)};
    const QFileInfo file(absolute);
    if (::stat(QFile::encodeName(file.absolutePath()).constData(), &info) == 0)
        return {info.st_dev, info.st_ino, file.fileName(), false};
    // With device and inode both 0, the whole cleaned path serves as the name, so two such paths
    // match only when spelled alike.
    return {0, 0, absolute, false};
}

QString rowText(const QVariant& row, QLatin1StringView key) {
    return row.toMap().value(key).toString().trimmed();
}

// A run's file with what to call it in a message.
struct NamedFile {
    FileIdentity identity;
    QString what; // "the simulation document itself"
};

// The order decides the wording, because matchIn stops at the first hit: a file that is both the
// model document and one the model reads is reported as the model document.
std::vector<NamedFile> namedFiles(const RunFiles& files) {
    std::vector<NamedFile> named;
    if (!files.documentPath.isEmpty())
        named.push_back(
            {identityOf(files.documentPath), QStringLiteral("the simulation document itself")});
    if (!files.modelPath.isEmpty())
        named.push_back({identityOf(files.modelPath),
                         QStringLiteral("the model document %1").arg(files.modelPath)});
    for (const QString& read : files.readFiles)
        named.push_back({identityOf(read), QStringLiteral("%1, which the model reads").arg(read)});
    if (!files.resultsPath.isEmpty())
        named.push_back({identityOf(files.resultsPath), QStringLiteral("the run's results file")});
    return named;
}

std::optional<QString> matchIn(const FileIdentity& identity, const std::vector<NamedFile>& named) {
    for (const NamedFile& file : named) {
        if (file.identity == identity)
            return file.what;
    }
    return std::nullopt;
}

bool readsAFile(const ModelNode& node) {
    const QString className = node.className();
    return className == QLatin1String("QXFILE") || className == QLatin1String("QXWEATHER");
}

} // namespace

// Walks the tree with an explicit stack, so deep nesting costs no call depth. The last child is
// visited first, which means the list does not follow the tree's order.
QStringList filesTheModelReads(const ModelTree& tree, const QString& modelPath) {
    QStringList files;
    std::vector<const ModelNode*> pending(tree.topLevelNodes().begin(), tree.topLevelNodes().end());
    while (!pending.empty()) {
        const ModelNode* node = pending.back();
        pending.pop_back();
        if (readsAFile(*node)) {
            const QString path =
                node->representedObject().value(QStringLiteral("path")).toString().trimmed();
            if (!path.isEmpty())
                files << resolveModelPath(path, modelPath);
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    // This compares spellings only. Two spellings of one file may both stay, and matchIn then
    // settles on the first.
    files.removeDuplicates();
    return files;
}

RunFiles runFilesOf(const QVariantMap& settings, const QString& documentPath, const ModelTree* tree,
                    const QString& resultsPath) {
    RunFiles files;
    files.documentPath = documentPath;
    // Must be set before the tree is walked, since the paths the nodes name are taken against this
    // one.
    files.modelPath =
        resolveModelPath(settings.value(SettingKeys::modelPath).toString().trimmed(), documentPath);
    files.resultsPath = resultsPath;
    if (tree)
        files.readFiles = filesTheModelReads(*tree, files.modelPath);
    return files;
}

std::vector<SettingProblem> checkOutputFiles(const QVariantMap& settings, const RunFiles& files) {
    std::vector<OutputFileRow> outputs;
    const QVariantList rows = settings.value(SettingKeys::outputs).toList();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString file = rowText(rows[row], SettingKeys::outputPath);
        // The row number is the one in the settings list, so skipped empty rows shift nothing:
        // "a.csv", "", "b.csv" give rows 0 and 2, shown to the user as 1 and 3.
        if (!file.isEmpty())
            outputs.push_back({static_cast<int>(row), file});
    }
    return checkOutputFiles(outputs, files);
}

std::vector<SettingProblem> checkOutputFiles(const std::vector<OutputFileRow>& outputs,
                                             const RunFiles& files) {
    const QString key = SettingKeys::outputs;
    const QString column = SettingKeys::outputPath;
    const std::vector<NamedFile> named = namedFiles(files);
    std::vector<FileIdentity> identities;
    std::vector<SettingProblem> problems;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputFileRow& output = outputs[i];
        const FileIdentity identity = identityOf(resolveModelPath(output.path, files.documentPath));
        // Added before either `continue`, so that identities[i] always belongs to outputs[i]; the
        // search through earlier rows relies on the two indexes agreeing.
        identities.push_back(identity);
        if (const auto what = matchIn(identity, named)) {
            problems.push_back(
                {key, output.row, column,
                 QStringLiteral("Output row %1 writes to %2.").arg(output.row + 1).arg(*what)});
            // No clash between rows is lost here: another row with the same identity matches the
            // same run file and gets its own problem. This test also comes before the one for
            // streams, so a pipe the model reads is still reported.
            continue;
        }
        // Many rows may write into one device or pipe (/dev/null): nothing there is replaced.
        if (identity.stream)
            continue;
        // Stops at the first earlier row with the same file. With rows 0, 1 and 2 all naming one
        // file, row 1 pairs with 0 and row 2 pairs with 0 again, so every row is marked and row 0
        // twice.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (identities[earlier] != identity)
                continue;
            const QString message =
                QStringLiteral("Output rows %1 and %2 write to the same file %3.")
                    .arg(outputs[earlier].row + 1)
                    .arg(output.row + 1)
                    .arg(output.path);
            problems.push_back({key, outputs[earlier].row, column, message});
            problems.push_back({key, output.row, column, message});
            break;
        }
    }
    return problems;
}

// Identities are taken afresh on each call, so the answer reflects the disk at that moment.
std::optional<QString> overwrittenRunFile(const QString& path, const RunFiles& files) {
    if (const auto what = matchIn(identityOf(path), namedFiles(files)))
        return QStringLiteral("it is %1").arg(*what);
    return std::nullopt;
}

} // namespace sorvane
