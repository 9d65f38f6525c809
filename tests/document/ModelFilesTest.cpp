/*
 * Checks how a simulation document is tied to its model file: finding the model's path, agreeing
 * with the ports in it, and noticing when it has changed on disk. The example test runs the whole
 * chain, from the document record through the resolved path and the built tree to the node of each
 * port. The rebuild test works on file times alone, with a file it creates itself.
 */
#include "document/ModelModification.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/SimulationFile.h"

#include "ModelTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::test::example;

namespace {

// The port with this port path in the tree, or null.
const ModelNode* findPort(const ModelNode& node, const QString& path) {
    // The node itself is tested before its children, depth first, so the first match in tree order
    // wins. The result points into the tree and is valid only as long as the tree is.
    if (node.isPort() && portPathForNode(node) == path)
        return &node;
    for (int i = 0; i < node.childCount(); ++i) {
        if (const ModelNode* found = findPort(*node.child(i), path))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(ModelFiles, ResolvesModelPathsAgainstTheDocumentFolder) {
    const struct {
        QString model, document, expected;
    } cases[] = {
        {"pump-model.xml", "/home/u/sims/pump.sorvane", "/home/u/sims/pump-model.xml"},
        {"../models/a.xml", "/home/u/sims/pump.sorvane", "/home/u/models/a.xml"},
        {"/abs/model.xml", "/home/u/sims/pump.sorvane", "/abs/model.xml"},
        {"pump-model.xml", "", "pump-model.xml"},
        {"", "/home/u/sims/pump.sorvane", ""},
    };
    // A relative path starts from the document's folder and has its ".." steps resolved. An
    // absolute path is kept, and so is a relative one when the document has no path yet. An empty
    // model path stays empty instead of turning into the folder.
    for (const auto& c : cases)
        EXPECT_EQ(resolveModelPath(c.model, c.document), c.expected) << c.model.toStdString();
}

// Each example simulation document names a model beside it, and every port it sets up or sweeps
// is an input of that model.
TEST(ModelFiles, ExamplesOpenAndAgreeWithTheirModels) {
    for (const char* name : {"pump.sorvane", "plant.sorvane"}) {
        SCOPED_TRACE(name);
        QString error;
        const auto record = SimulationFile::readFile(example(name), &error);
        ASSERT_TRUE(record) << error.toStdString();
        const QString modelPath = resolveModelPath(record->text("modelPath"), example(name));
        ASSERT_TRUE(QFile::exists(modelPath)) << modelPath.toStdString();
        // Must outlive the loops below, because findPort returns pointers into its tree.
        const ModelTreeBuild build = buildModelTree(modelPath);
        ASSERT_TRUE(build.built());
        ASSERT_TRUE(build.tree.rootNode());
        int rows = 0;
        // Both lists hold rows that name their port under the same key, so one check serves them.
        for (const char* list : {"initializations", "steppers"}) {
            for (const QVariant& row : record->rows(list)) {
                const QString port = row.toMap().value("portPath").toString();
                const ModelNode* node = findPort(*build.tree.rootNode(), port);
                ASSERT_TRUE(node) << port.toStdString();
                EXPECT_EQ(node->className(), "QXINPUT") << port.toStdString();
                ++rows;
            }
        }
        // Without this, documents with empty lists would pass with nothing compared.
        EXPECT_GT(rows, 0);
    }
}

TEST(ModelFiles, RebuildsExactlyWhenTheModificationTimeDiffers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("model.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<database/>");
    file.close();
    const QDateTime saved = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // Writing changes the modification time, so the time is set after the content has been written
    // and closed. setFileTime needs an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(saved, QFileDevice::FileModificationTime));
    file.close();

    // The second argument is the time recorded at the last build. The result is the file's time if
    // a rebuild is due, and nothing otherwise.
    const auto first = modelTreeRebuildTime(path, std::nullopt);
    ASSERT_TRUE(first) << "nothing recorded yet counts as a change";
    EXPECT_EQ(*first, saved);
    EXPECT_EQ(modelFileModification(path), saved);
    EXPECT_FALSE(modelTreeRebuildTime(path, saved)) << "unchanged";
    EXPECT_FALSE(modelTreeRebuildTime(path, saved.toLocalTime())) << "same instant, other zone";
    // The test is for a difference, not for a newer file: with a recorded time 60 seconds ahead,
    // the older file still calls for a rebuild. That covers a model replaced by an earlier copy.
    EXPECT_EQ(modelTreeRebuildTime(path, saved.addSecs(60)), saved) << "an earlier file time";
    // A single millisecond is enough to count as a change.
    EXPECT_EQ(modelTreeRebuildTime(path, saved.addMSecs(-1)), saved) << "a later file time";
    // A missing file or an empty path gives no rebuild, even with nothing recorded.
    EXPECT_FALSE(modelTreeRebuildTime(dir.filePath("gone.xml"), saved));
    EXPECT_FALSE(modelTreeRebuildTime(QString(), std::nullopt));

    // Saved again: a rebuild, then none once the new time is recorded.
    const QDateTime resaved = saved.addSecs(5);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(resaved, QFileDevice::FileModificationTime));
    file.close();
    // The returned value is the new file time, ready to be recorded; passing it back in ends the
    // rebuilds, as the next line shows.
    EXPECT_EQ(modelTreeRebuildTime(path, saved), resaved);
    EXPECT_FALSE(modelTreeRebuildTime(path, resaved));
}
