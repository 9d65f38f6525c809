#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"

#include "ModelTestSupport.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::test::example;
using sorvane::test::LogCapture;
using sorvane::test::modelFixture;
using sorvane::test::outline;

namespace {

struct TreeCase {
    const char* label;
    QString path;
    QString failure;        // empty: the build succeeds
    QString shown;          // the outline, when it succeeds
    QStringList extraLines; // lines logged besides a failure's own
};

class ModelTreeCases : public ::testing::TestWithParam<TreeCase> {};

} // namespace

TEST_P(ModelTreeCases, BuildsOrFailsAsTheModelSays) {
    const TreeCase& c = GetParam();
    LogCapture log;
    const ModelTreeBuild build = buildModelTree(c.path);
    if (!c.failure.isEmpty()) {
        EXPECT_TRUE(build.failed());
        EXPECT_EQ(build.failure, c.failure);
        EXPECT_EQ(log.lines(), QStringList{c.failure} + c.extraLines);
        EXPECT_TRUE(build.tree.isEmpty());
        return;
    }
    ASSERT_TRUE(build.built()) << build.failure.toStdString();
    EXPECT_EQ(outline(build.tree), c.shown);
    EXPECT_EQ(log.lines(), c.extraLines);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ModelTreeCases,
    ::testing::Values(
        TreeCase{"VaridTextOrder",
                 example("pump-model.xml"),
                 {},
                 "Pump(inputs(rate) outputs(flow pressure power))",
                 {}},
        // Equal varids keep their listed order; upper case sorts before lower; no varid goes last.
        TreeCase{"VaridEqualOrMissing",
                 modelFixture("varid-missing-and-equal.xml"),
                 {},
                 "Pump(inputs outputs(a c d e b))",
                 {}},
        TreeCase{"EmptyParentIdrefsIsNoRoot",
                 modelFixture("empty-parent-idrefs.xml"),
                 "No root",
                 {},
                 {}},
        TreeCase{"NoObjectsIsNoRoot", modelFixture("no-objects.xml"), "No root", {}, {}},
        TreeCase{"LaterRootWins", modelFixture("two-roots.xml"), {}, "Y(inputs outputs)", {}},
        TreeCase{"MixedCaseClass",
                 modelFixture("mixed-case-class.xml"),
                 "Couldn't find class for QXLevel",
                 {},
                 {}},
        TreeCase{"TemplateUnderOutputs",
                 modelFixture("template-output.xml"),
                 "Failure to find child node",
                 {},
                 {}},
        // Parts already linked when the build fails are released with it.
        TreeCase{"FailureAfterLinking",
                 modelFixture("late-failure.xml"),
                 "Failure to find child node",
                 {},
                 {}},
        TreeCase{"UnknownChild",
                 modelFixture("unknown-child.xml"),
                 "Failure to find child node",
                 {},
                 {}},
        // Lost's parent is not the root and no level lists it: built, shown nowhere.
        TreeCase{"AttachedNowhere",
                 modelFixture("attached-nowhere.xml"),
                 {},
                 "Elsewhere(inputs outputs) | Shown(inputs outputs)",
                 {}},
        TreeCase{"ForwardReferences",
                 modelFixture("forward-references.xml"),
                 {},
                 "Plant(Pump(inputs(rate) outputs(flow)) inputs outputs)",
                 {}},
        TreeCase{"ListedUnderTwoParents",
                 modelFixture("two-parents.xml"),
                 {},
                 "A(Shared(inputs outputs) inputs outputs) | B(inputs outputs)",
                 {"Model object shared is listed under more than one parent; it stays under "
                  "World/A"}},
        TreeCase{"CycleOfLevels",
                 modelFixture("cycle.xml"),
                 {},
                 "A(B(inputs outputs) inputs outputs)",
                 {"Model object a cannot be listed under itself or one of its own parts; the "
                  "link is ignored"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ModelTree, GivenNothingGivesNothing) {
    LogCapture log;
    const ModelTreeBuild build = nodesFromDictionaries(std::nullopt);
    EXPECT_EQ(build.outcome, ModelTreeBuild::Outcome::GivenNothing);
    EXPECT_EQ(buildModelTree(QString()).outcome, ModelTreeBuild::Outcome::GivenNothing);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ModelTree, ReshapesComponentsAndPorts) {
    const ModelTreeBuild build = buildModelTree(modelFixture("reshape.xml"));
    ASSERT_TRUE(build.built());
    const ModelNode* lookup = build.tree.nodeWithId("c");
    ASSERT_TRUE(lookup);
    // Attributes flattened (a later one of the same name wins, a nameless one is dropped), the
    // name defaults to the class, relationships are gone.
    EXPECT_EQ(lookup->representedObject(),
              (QVariantMap{
                  {"class", "QXLOOKUP"}, {"id", "c"}, {"name", "QXLOOKUP"}, {"varid", "second"}}));
    // A port keeps its relationships, for the engine's wiring.
    const ModelNode* input = build.tree.nodeWithId("i");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->representedObject().value("relationships").toMap().value("source").toMap(),
              (QVariantMap{{"type", "1/1"}, {"targets", QStringList{"elsewhere"}}}));
    EXPECT_FALSE(input->representedObject().contains("attributes"));
    EXPECT_EQ(input->parentNode()->representedObject(), (QVariantMap{{"name", "inputs"}}));
    EXPECT_TRUE(input->parentNode()->isGroup());
    EXPECT_EQ(lookup->group("inputs"), input->parentNode());
    // The root level is kept but not shown; a component it does not list has no parent node.
    ASSERT_TRUE(build.tree.rootNode());
    EXPECT_EQ(build.tree.rootNode()->name(), "World");
    EXPECT_EQ(lookup->parentNode(), nullptr);
    EXPECT_EQ(pathForNode(*lookup), "QXLOOKUP");
}

TEST(ModelTree, NestedExampleGivesPortAndNodePaths) {
    const ModelTreeBuild build = buildModelTree(example("plant-model.xml"));
    ASSERT_TRUE(build.built());
    EXPECT_EQ(outline(build.tree),
              "Climate(inputs(mean amplitude) outputs(temperature)) | "
              "Plant(Pump(inputs(speed inletTemperature) outputs(flow power)) "
              "Efficiency(inputs(x) outputs(efficiency)) "
              "Splitter(inputs(total) outputs(toTank toDrain)) inputs outputs)");

    const ModelNode* pump = build.tree.nodeWithId("p1");
    const ModelNode* flow = build.tree.nodeWithId("p1o1");
    ASSERT_TRUE(pump && flow);
    EXPECT_EQ(pathForNode(*pump), "World/Plant/Pump");
    EXPECT_EQ(portPathForNode(*flow), "/World/Plant/Pump/flow");
    EXPECT_EQ(portPath(pathForNode(*pump), flow->name()), "/World/Plant/Pump/flow");
    // A port's own node path passes through its group.
    EXPECT_EQ(pathForNode(*flow), "World/Plant/Pump/outputs/flow");
    EXPECT_EQ(portPathForNode(*build.tree.nodeWithId("c1i1")), "/World/Climate/mean");
    // Only ports under a group of a component have a port path.
    EXPECT_EQ(portPathForNode(*pump), QString());

    // Rows and parents agree, as an outline model needs.
    const ModelNode* outputs = flow->parentNode();
    EXPECT_EQ(outputs->child(flow->row()), flow);
    EXPECT_EQ(pump->parentNode(), build.tree.nodeWithId("l1"));
    EXPECT_EQ(build.tree.nodeWithId("l1")->parentNode(), build.tree.rootNode());
}

TEST(ModelTree, PortPathKeepsPercentSignsInNames) {
    EXPECT_EQ(portPath("World/%1 tank", "%2 level"), "/World/%1 tank/%2 level");
}

TEST(ModelTree, FailureLeavesNothingBuiltAndThrowsNothing) {
    ObjectDictionaries objects{
        {{"class", "QXLEVEL"}, {"id", "w"}},
        {{"class", "QXWIDGET"}, {"id", "x"}},
    };
    LogCapture log;
    ModelTreeBuild build;
    EXPECT_NO_THROW(build = nodesFromDictionaries(objects));
    EXPECT_TRUE(build.failed());
    EXPECT_EQ(log.lines(), QStringList{"Couldn't find class for QXWIDGET"});
}

namespace {

void expectSameNodes(const ModelNode* a, const ModelNode* b, const QString& where) {
    ASSERT_EQ(a == nullptr, b == nullptr) << where.toStdString();
    if (!a)
        return;
    EXPECT_EQ(a->representedObject(), b->representedObject()) << where.toStdString();
    ASSERT_EQ(a->childCount(), b->childCount()) << where.toStdString();
    for (int i = 0; i < a->childCount(); ++i)
        expectSameNodes(a->child(i), b->child(i), where + QLatin1Char('/') + a->child(i)->name());
}

} // namespace

// Reading straight into the tree must give exactly what building from the dictionaries gives.
TEST(ModelTree, DirectReadingMatchesTheDictionaries) {
    QStringList paths{example("pump-model.xml"), example("plant-model.xml")};
    for (const QFileInfo& file : QDir(modelFixture("")).entryInfoList({"*.xml"}, QDir::Files))
        paths << file.filePath();
    ASSERT_GT(paths.size(), 10);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        LogCapture directLog;
        const ModelTreeBuild direct = buildModelTree(path);
        const QStringList directLines = directLog.lines();
        directLog.clear();
        const auto dictionaries = dictionariesFromModelDocument(path);
        const ModelTreeBuild viaDictionaries = nodesFromDictionaries(dictionaries);
        EXPECT_EQ(directLines, directLog.lines());
        ASSERT_EQ(direct.outcome, viaDictionaries.outcome);
        EXPECT_EQ(direct.failure, viaDictionaries.failure);
        ASSERT_EQ(direct.tree.topLevelNodes().size(), viaDictionaries.tree.topLevelNodes().size());
        for (size_t i = 0; i < direct.tree.topLevelNodes().size(); ++i)
            expectSameNodes(direct.tree.topLevelNodes()[i], viaDictionaries.tree.topLevelNodes()[i],
                            "top");
        expectSameNodes(direct.tree.rootNode(), viaDictionaries.tree.rootNode(), "root");
        for (const ObjectDictionary& object : dictionaries.value_or(ObjectDictionaries{})) {
            const QString id = object.value("id").toString();
            expectSameNodes(direct.tree.nodeWithId(id), viaDictionaries.tree.nodeWithId(id), id);
        }
    }
}

// The dictionaries a caller hands in stay as they were.
TEST(ModelTree, LeavesTheCallersDictionariesAlone) {
    const auto dictionaries = dictionariesFromModelDocument(example("pump-model.xml"));
    ASSERT_TRUE(dictionaries);
    const ObjectDictionaries before = *dictionaries;
    const ModelTreeBuild build = nodesFromDictionaries(dictionaries);
    ASSERT_TRUE(build.built());
    EXPECT_EQ(*dictionaries, before);
    EXPECT_TRUE(dictionaries->at(1).contains("attributes"));
}
