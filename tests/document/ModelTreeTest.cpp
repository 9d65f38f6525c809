/*
 * Checks that a model document on disk becomes the right tree of nodes, and that a broken one
 * gives a failure text and an empty tree. The tests build from fixture files, temporary files or
 * XML written inline, then compare outlines, paths, represented objects and log lines. Two routes
 * are held against each other: reading a path as a stream, and building from a document parsed
 * beforehand. A log capture has to exist before the build it watches, and node pointers come from
 * the build's tree, so the build must outlive their use. The id index is also tested on its own,
 * without a tree.
 */
#include "document/ModelIdIndex.h"
#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "results/DependentVariableList.h"
#include "support/DeepModel.h"

#include "ModelTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::test::example;
using sorvane::test::LogCapture;
using sorvane::test::modelFixture;
using sorvane::test::outline;

namespace {

// One row of the fixture table. A row fills either failure or shown, never both, and the test
// chooses its branch by whether failure is empty.
struct TreeCase {
    const char* label;
    QString path;
    QString failure;        // empty: the build succeeds
    QString shown;          // the outline, when it succeeds
    QStringList extraLines; // lines logged besides a failure's own
};

// Holds no state; it gives the parameterised tests below their parameter type and a suite name.
class ModelTreeCases : public ::testing::TestWithParam<TreeCase> {};

} // namespace

// Runs one table row through buildModelTree, which both builds and logs. The log is compared as a
// whole list, so an unexpected extra line fails the row just as a missing one does.
TEST_P(ModelTreeCases, BuildsOrFailsAsTheModelSays) {
    const TreeCase& c = GetParam();
    LogCapture log;
    const ModelTreeBuild build = buildModelTree(c.path);
    // A failed build must leave the tree empty and log its failure text. The early return matters:
    // the checks after this block assume a built tree and would fail for such a row.
    if (!c.failure.isEmpty()) {
        EXPECT_TRUE(build.failed());
        EXPECT_EQ(build.failure, c.failure);
        EXPECT_EQ(log.lines(), QStringList{c.failure} + c.extraLines);
        EXPECT_TRUE(build.tree.isEmpty());
        return;
    }
    // Stops here when the build failed, with the failure text in the message, since comparing an
    // empty outline would say nothing about the cause.
    ASSERT_TRUE(build.built()) << build.failure.toStdString();
    EXPECT_EQ(outline(build.tree), c.shown);
    EXPECT_EQ(log.lines(), c.extraLines);
}

// To add a row, give the fixture, then the failure text or the outline, then further log lines.
// The label becomes part of the test's name, so it must be unique and made of letters and digits.
// In an outline, brackets hold a node's children: "Pump(inputs(rate) ...)" is Pump with a group
// inputs that holds the port rate, and a childless group shows as its bare name.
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

// An empty path is a case of its own: the outcome is GivenNothing and the log stays empty. A path
// whose file cannot be parsed has the same outcome but does log an error, as the streaming tests
// below expect.
TEST(ModelTree, GivenNothingGivesNothing) {
    LogCapture log;
    EXPECT_EQ(buildModelTree(QString()).outcome, ModelTreeBuild::Outcome::GivenNothing);
    EXPECT_TRUE(log.lines().isEmpty());
}

// Follows single objects of one fixture from their XML form to the represented object a node
// carries, and pins where components and ports differ.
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
    // Relationships are maps within maps: the relationship's name leads to an entry with its type
    // and a list of target ids. The target "elsewhere" is kept as plain text.
    EXPECT_EQ(input->representedObject().value("relationships").toMap().value("source").toMap(),
              (QVariantMap{{"type", "1/1"}, {"targets", QStringList{"elsewhere"}}}));
    EXPECT_FALSE(input->representedObject().contains("attributes"));
    // The group between a component and its port carries nothing but a name in its represented
    // object, neither id nor class, so it is reached through group() or a port's parent and not by
    // id.
    EXPECT_EQ(input->parentNode()->representedObject(), (QVariantMap{{"name", "inputs"}}));
    EXPECT_TRUE(input->parentNode()->isGroup());
    EXPECT_EQ(lookup->group("inputs"), input->parentNode());
    // The root level is kept but not shown; a component it does not list has no parent node.
    ASSERT_TRUE(build.tree.rootNode());
    EXPECT_EQ(build.tree.rootNode()->name(), "World");
    // With no parent node the path is just the component's own name. A component that the root
    // level lists gets the root's name in front, as "World/Plant/Pump" in the nested example.
    EXPECT_EQ(lookup->parentNode(), nullptr);
    EXPECT_EQ(pathForNode(*lookup), "QXLOOKUP");
}

// Uses one nested example to pin the two kinds of path. A node path has no leading slash and names
// each node on the way, groups included; a port path starts with a slash and leaves the group out.
TEST(ModelTree, NestedExampleGivesPortAndNodePaths) {
    const ModelTreeBuild build = buildModelTree(example("plant-model.xml"));
    ASSERT_TRUE(build.built());
    EXPECT_EQ(outline(build.tree),
              "Climate(inputs(mean amplitude) outputs(temperature)) | "
              "Plant(Pump(inputs(speed inletTemperature) outputs(flow power)) "
              "Efficiency(inputs(x) outputs(efficiency)) "
              "Splitter(inputs(total) outputs(toTank toDrain)) inputs outputs)");

    // p1 is a component inside the level Plant and p1o1 is one of its outputs, so the paths below
    // cross a nested level as well as the root.
    const ModelNode* pump = build.tree.nodeWithId("p1");
    const ModelNode* flow = build.tree.nodeWithId("p1o1");
    ASSERT_TRUE(pump && flow);
    EXPECT_EQ(pathForNode(*pump), "World/Plant/Pump");
    EXPECT_EQ(portPathForNode(*flow), "/World/Plant/Pump/flow");
    // The text form must agree with the node form: joining the component's path and the port's
    // name gives the same result as starting from the port node.
    EXPECT_EQ(portPath(pathForNode(*pump), flow->name()), "/World/Plant/Pump/flow");
    // A port's own node path passes through its group.
    EXPECT_EQ(pathForNode(*flow), "World/Plant/Pump/outputs/flow");
    EXPECT_EQ(portPathForNode(*build.tree.nodeWithId("c1i1")), "/World/Climate/mean");
    // Only ports under a group of a component have a port path.
    EXPECT_EQ(portPathForNode(*pump), QString());

    // Rows and parents agree, as an outline model needs.
    const ModelNode* outputs = flow->parentNode();
    // A round trip: asking the parent for the child at a node's own row must give back that very
    // node.
    EXPECT_EQ(outputs->child(flow->row()), flow);
    EXPECT_EQ(pump->parentNode(), build.tree.nodeWithId("l1"));
    // Nodes at the top level still have the root as their parent, although the outline leaves the
    // root out. Code that walks up from a shown node therefore arrives at a node that is not
    // itself shown.
    EXPECT_EQ(build.tree.nodeWithId("l1")->parentNode(), build.tree.rootNode());
}

// Guards against joining the parts with chained QString::arg calls. With "/%1/%2", the first call
// would give "/World/%1 tank/%2", and the second would then replace the %1 inside the tank's name
// instead of the last place.
TEST(ModelTree, PortPathKeepsPercentSignsInNames) {
    EXPECT_EQ(portPath("World/%1 tank", "%2 level"), "/World/%1 tank/%2 level");
}

// Splits building from logging: fromXml returns the failure in its result, and logModelTreeBuild
// turns that result into log lines.
TEST(ModelTree, FailureLeavesNothingBuiltAndThrowsNothing) {
    // A level of a known class comes before the unknown class, so the document is not wrong from
    // its first object on.
    const XmlDocument document =
        XmlDocument::parse("<database><object type=\"QXLEVEL\" id=\"w\"/><object type=\"QXWIDGET\" "
                           "id=\"x\"/></database>");
    ASSERT_TRUE(document);
    LogCapture log;
    // Declared ahead of the call so that the assignment can stand inside EXPECT_NO_THROW and the
    // result can still be read afterwards.
    ModelTreeBuild build;
    EXPECT_NO_THROW(build = ModelTreeBuilder::fromXml(document));
    EXPECT_TRUE(build.failed());
    EXPECT_EQ(build.failure, "Couldn't find class for QXWIDGET");
    // The builder itself logs nothing: the engine prints its own lines.
    EXPECT_TRUE(log.lines().isEmpty());
    logModelTreeBuild(build);
    EXPECT_EQ(log.lines(), QStringList{"Couldn't find class for QXWIDGET"});
}

// The warnings a build returns are the lines the window logs, and the build of a parsed document
// gives a node, of the same class, for every object the engine's dictionaries hold.
TEST(ModelTree, WarningsAndNodesAgreeWithTheDictionaries) {
    // The fixtures come from a directory listing, so a new XML file there is covered without being
    // named here. It must then satisfy the checks below, whatever it was added for.
    QStringList paths{example("pump-model.xml"), example("plant-model.xml")};
    for (const QFileInfo& file : QDir(modelFixture("")).entryInfoList({"*.xml"}, QDir::Files))
        paths << file.filePath();
    // Without this check a wrong fixture directory would pass unnoticed, because the listing would
    // be empty and the loop would see just the two examples. More than 10 paths means at least
    // nine fixtures were found.
    ASSERT_GT(paths.size(), 10);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // A fresh capture for each path keeps one file's lines out of the next file's comparison.
        LogCapture log;
        const ModelTreeBuild logged = buildModelTree(path);
        // Warnings come first and the failure last, which is the order the log must show.
        QStringList expected = logged.warnings;
        if (logged.failed())
            expected << logged.failure;
        const XmlDocument document = XmlDocument::parseFile(path);
        // Leaves before the log is compared, because expected holds warnings and a failure, while
        // a file that does not parse logs an error about opening it.
        if (!document)
            continue;
        EXPECT_EQ(log.lines(), expected);
        const ModelTreeBuild build = ModelTreeBuilder::fromXml(document);
        // Asserted, not just expected: from here on the outcome of one build stands for both, so
        // the built() test below speaks for the logged build too.
        ASSERT_EQ(build.outcome, logged.outcome);
        EXPECT_EQ(build.warnings, logged.warnings);
        if (!build.built())
            continue;
        const ObjectDictionaries objects = dictionariesFromXml(document);
        // Ids are counted in a full pass first, since an object's repeat may come later in the
        // list than the object itself.
        QHash<QString, int> idCount;
        for (const ObjectDictionary& object : objects)
            ++idCount[object.value("id").toString()];
        for (const ObjectDictionary& object : objects) {
            const QString className = object.value("class").toString();
            // Templates are left out, and so are objects with a repeated id. nodeWithId gives one
            // node per id, the later one, so for two objects called "c" the first would be
            // compared with the second's class.
            if (className == "QXTEMPLATE" || idCount.value(object.value("id").toString()) > 1)
                continue;
            const ModelNode* node = build.tree.nodeWithId(object.value("id").toString());
            ASSERT_TRUE(node) << object.value("id").toString().toStdString();
            EXPECT_EQ(node->className(), className);
        }
    }
}

// Levels nested tens of thousands deep are built, shown and freed without running out of stack,
// and a link that closes a loop through the whole chain is still refused.
TEST(ModelTree, DeepChainsBuildAndFree) {
    // The first pair is a plain chain, the second a shorter one whose last link closes a loop. The
    // outline helper must not be used here: it calls itself once per level and would need stack
    // for the whole depth.
    for (const auto& [levels, cycle] : {std::pair{40000, false}, std::pair{5000, true}}) {
        SCOPED_TRACE(cycle ? "cycle" : "chain");
        const XmlDocument document = XmlDocument::parse(test::deepChainModel(levels, cycle));
        ASSERT_TRUE(document);
        ModelTreeBuild build = ModelTreeBuilder::fromXml(document);
        ASSERT_TRUE(build.built());
        const ModelNode* flow = build.tree.nodeWithId("flow");
        ASSERT_TRUE(flow);
        // A port path has one slash before each name, as in "/World/Plant/Pump/flow", so counting
        // slashes measures the depth without spelling out the path. The expected counts are 40003
        // for the chain and 5002 for the loop.
        EXPECT_EQ(portPathForNode(*flow).count(QLatin1Char('/')), levels + (cycle ? 2 : 3));
        EXPECT_EQ(build.warnings,
                  cycle ? QStringList{"Model object l0 cannot be listed under itself or one of "
                                      "its own parts; the link is ignored"}
                        : QStringList());
        // Collecting the recorders walks from the top level down to the port at the far end, so
        // this traversal must cope with the depth as well.
        const std::vector<DependentVariable> recorded =
            collectRecorders(build.tree.topLevelNodes());
        // Asserted because front() on an empty vector is undefined.
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded.front().id(), "flow");
        // Replacing the build frees the deep tree here, while the trace still names the case. Node
        // pointers such as flow point into the old tree and must not be used after this line.
        build = ModelTreeBuild();
    }
}

namespace {

// Everything a build gives: its outcome, failure and warnings, the subtrees of the root and of
// the top level, and for each id the node the tree finds, where it hangs and what is below it.
QStringList describeBuild(const ModelTreeBuild& build, const QStringList& ids) {
    // Flattens a build into lines of text so that two separate builds can be compared with one
    // list comparison; node addresses differ between trees and cannot be compared directly. The
    // outcome, failure and warnings come first, so failed builds are compared too.
    QStringList lines{QString::number(static_cast<int>(build.outcome)), build.failure};
    lines += build.warnings;
    if (const ModelNode* root = build.tree.rootNode())
        test::describeNodes(*root, 0, lines);
    // The top level is described apart from the root, because a component can be found in the tree
    // and yet have no parent node, in which case the root's subtree does not contain it.
    for (const ModelNode* top : build.tree.topLevelNodes())
        test::describeNodes(*top, 1, lines);
    for (const QString& id : ids) {
        const ModelNode* node = build.tree.nodeWithId(id);
        // An id without a node still writes a line, with "none", so an id found in one tree and
        // not in the other shows up as a difference. The two-argument form of arg replaces both
        // places at once, so a percent sign in an id does no harm.
        lines << QStringLiteral("id %1: %2").arg(id, node ? QString::number(node->row()) : "none");
        if (!node)
            continue;
        // The parent is given by its represented object, which tells groups, levels and the
        // missing parent apart without relying on its address.
        lines << (node->parentNode() ? test::describe(node->parentNode()->representedObject())
                                     : QStringLiteral("no parent"));
        test::describeNodes(*node, 2, lines);
    }
    return lines;
}

// A document as raw bytes, written to a file unchanged, and the outcome that reading it must have.
// Bytes and not text, since some cases depend on their encoding.
struct StreamCase {
    const char* label;
    QByteArray xml;
    ModelTreeBuild::Outcome outcome;

    // GoogleTest finds this friend by argument lookup and prints the label for a failing case.
    // Printing the members instead would put the whole document into the message, over a million
    // bytes for LongText.
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.label; }
};

// Stateless like the fixture class above; it ties the streaming tests to StreamCase.
class StreamedAndParsed : public ::testing::TestWithParam<StreamCase> {};

// XML allows its declaration only at the very start of a document, so cases put this in front of
// everything else. The case that declares another encoding brings its own declaration.
const QByteArray kUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

} // namespace

// A model document read from its path is streamed, not parsed into a document; the tree must be
// the one the parsed document gives, down to every text, whatever the file holds.
TEST_P(StreamedAndParsed, GiveTheSameTree) {
    // Writes the case to a real file, because the streaming route takes a path. The file is then
    // read twice, once by each route.
    const StreamCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("model.xml");
    ASSERT_TRUE(test::writeTestFile(path, c.xml));
    LogCapture log;
    const ModelTreeBuild streamed = ModelTreeBuilder::fromModelDocument(path);
    ASSERT_EQ(streamed.outcome, c.outcome) << streamed.failure.toStdString();
    const XmlDocument document = XmlDocument::parseFile(path);
    // Neither route may give anything for a broken file. The expected log has a single line for
    // both reads together, so reporting the error a second time would fail the case.
    if (c.outcome == ModelTreeBuild::Outcome::GivenNothing) {
        EXPECT_FALSE(document);
        EXPECT_EQ(log.lines(), QStringList{"Error opening XML document " + path});
        return;
    }
    ASSERT_TRUE(document);
    EXPECT_TRUE(log.lines().isEmpty());
    // The ids come from the parsed document's dictionaries, repeats included. The empty one added
    // at the end makes sure that looking up an object without an id is compared as well.
    QStringList ids;
    for (const ObjectDictionary& object : dictionariesFromXml(document))
        ids << object.value("id").toString();
    ids << QString();
    // For a case that fails to build this still compares the failure text and the warnings, so
    // both routes must fail in the same words.
    EXPECT_EQ(describeBuild(streamed, ids),
              describeBuild(ModelTreeBuilder::fromXml(document), ids));
}

// A hex escape in a C++ literal runs on through all hex digits that follow, so the literals are
// broken after \xBF where the next character is b, c or d. Joining them would change the bytes or
// not compile. Each case states its outcome, which keeps two routes that go wrong in the same way
// from passing as equal.
INSTANTIATE_TEST_SUITE_P(
    Documents, StreamedAndParsed,
    ::testing::Values(
        // Text and CDATA at any depth, comments and instructions between them, empty texts,
        // byte-order marks starting a text node, ampersands, later and nameless parts.
        StreamCase{"Texts",
                   kUtf8 + "<database>\n"
                           "<object type=\"QXLEVEL\" id=\"w\"><attribute name=\"name\">World"
                           "</attribute><relationship name=\"children\" idrefs=\"c\"/></object>\n"
                           "<object type=\"QXEXPRESSION\" id=\"c\">\n"
                           "  <attribute name=\"name\">A<![CDATA[<B>]]><i>C<![CDATA[]]></i>"
                           "<!--x-->D<?pi?>E</attribute>\n"
                           "  <attribute name=\"bom\">a<![CDATA[\xEF\xBB\xBF"
                           "b]]>\xEF\xBB\xBF"
                           "c<![CDATA[\xEF\xBB\xBF]]><![CDATA[\xEF\xBB\xBF"
                           "d]]></attribute>\n"
                           "  <attribute name=\"empty\"/><attribute name=\"cdata\"><![CDATA[]]>"
                           "</attribute><attribute name=\"blank\">  </attribute>\n"
                           "  <attribute>nameless</attribute><attribute name=\"note\">first"
                           "</attribute><attribute name=\"note\">second</attribute>\n"
                           "  <attribute name=\"amp\" other=\"x&amp;y&#38;z&lt;&#x41;\">"
                           "p&amp;q&#x42;</attribute>\n"
                           "  <relationship name=\"parent\" idrefs=\"w\"/>\n"
                           "  <relationship name=\"outputs\" idrefs=\"o&amp;1 o2\"/>\n"
                           "  <relationship idrefs=\"nameless\"/>\n"
                           "</object>\n"
                           "<object type=\"QXOUTPUT\" id=\"o&amp;1\"><attribute name=\"name\">"
                           "first</attribute><attribute name=\"varid\">2</attribute>"
                           "<relationship name=\"parent\" type=\"1/1\" idrefs=\"c\"/>"
                           "<relationship name=\"source\" type=\"0/0\"/>"
                           "<relationship name=\"source\" idrefs=\"a  b\"/>"
                           "<relationship name=\"empty\" type=\"\" idrefs=\"\"/></object>\n"
                           "<object type=\"QXOUTPUT\" id=\"o2\"><attribute name=\"varid\">10"
                           "</attribute><relationship name=\"parent\" idrefs=\"c\"/></object>\n"
                           "</database>\n",
                   ModelTreeBuild::Outcome::Built},
        // Parts are found by their local name in any namespace; objects only in none.
        StreamCase{"Namespaces",
                   kUtf8 + "<database xmlns:x=\"urn:x\">\n"
                           "<object type=\"QXLEVEL\" id=\"w\"><x:attribute name=\"name\">World"
                           "</x:attribute><p:attribute name=\"undeclared\">p</p:attribute>"
                           "<relationship name=\"children\" idrefs=\"a\"/></object>\n"
                           "<object type=\"QXEXPRESSION\" x:id=\"a\"><attribute x:name=\"name\">"
                           "A</attribute><attribute p:name=\"lost\">L</attribute>"
                           "<x:relationship name=\"parent\" idrefs=\"w\"/></object>\n"
                           "<x:object type=\"QXWIDGET\" id=\"prefixed\"/>\n"
                           "<p:object type=\"QXWIDGET\" id=\"undeclared\"/>\n"
                           "<object xmlns=\"urn:d\" type=\"QXWIDGET\" id=\"defaulted\"/>\n"
                           "<x><object type=\"QXWIDGET\" id=\"deeper\"/></x>\n"
                           "</database>\n",
                   ModelTreeBuild::Outcome::Built},
        StreamCase{"NamespacedDatabase",
                   kUtf8 + "<database xmlns=\"urn:x\"><object type=\"QXLEVEL\" id=\"w\"/>"
                           "</database>\n",
                   ModelTreeBuild::Outcome::Failed},
        // Entities need the document: the stream hands such a file back to the parse.
        StreamCase{"DoctypeEntities",
                   kUtf8 + "<!DOCTYPE database [<!ENTITY e \"E\">]>\n"
                           "<database><object type=\"QXLEVEL\" id=\"w\"><attribute name=\"name\">"
                           "W&e;x</attribute><relationship name=\"children\" idrefs=\"a\"/>"
                           "</object><object type=\"QXEXPRESSION\" id=\"a\"><attribute "
                           "name=\"name\" extra=\"&e;\">A&e;</attribute><relationship "
                           "name=\"parent\" idrefs=\"w&e;\"/></object></database>\n",
                   ModelTreeBuild::Outcome::Built},
        // A text too long for the stream goes through the parse, whose limits decide.
        StreamCase{"LongText",
                   kUtf8 + "<database><object type=\"QXLEVEL\" id=\"w\"><attribute name=\"name\">" +
                       QByteArray(1200000, 'x') +
                       "</attribute><relationship name=\"children\" idrefs=\"a\"/></object>"
                       "<object type=\"QXEXPRESSION\" id=\"a\"><relationship name=\"parent\" "
                       "idrefs=\"w\"/></object></database>\n",
                   ModelTreeBuild::Outcome::Built},
        // Repeated ids (the later one is found), a missing id, a blank the parser turns into a
        // space, a second parent, and a template that shares an id.
        StreamCase{"Ids",
                   kUtf8 + "<database>\n"
                           "<object type=\"QXLEVEL\" id=\"w\"><relationship name=\"children\" "
                           "idrefs=\"c\td\"/></object>\n"
                           "<object type=\"QXEXPRESSION\" id=\"c\"><attribute name=\"name\">1"
                           "</attribute><relationship name=\"parent\" idrefs=\"w\"/></object>\n"
                           "<object type=\"QXEXPRESSION\" id=\"c\"><attribute name=\"name\">2"
                           "</attribute></object>\n"
                           "<object type=\"QXEXPRESSION\" id=\"d\"><relationship name=\"parent\" "
                           "idrefs=\"w x\"/></object>\n"
                           "<object type=\"QXEXPRESSION\"><attribute name=\"name\">no id"
                           "</attribute></object>\n"
                           "<object type=\"QXLEVEL\" id=\"e\"><relationship name=\"parent\" "
                           "idrefs=\"w\"/><relationship name=\"children\" idrefs=\"d\"/></object>\n"
                           "<object type=\"QXTEMPLATE\" id=\"d\"/>\n"
                           "</database>\n",
                   ModelTreeBuild::Outcome::Built},
        StreamCase{"DeclaredEncoding",
                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<database><object "
                   "type=\"QXLEVEL\" id=\"w\"><attribute name=\"name\">Caf\xe9</attribute>"
                   "</object></database>\n",
                   ModelTreeBuild::Outcome::Built},
        StreamCase{"UnknownClass",
                   kUtf8 + "<database><object type=\"QXLEVEL\" id=\"w\"/><object "
                           "type=\"QXWIDGET\" id=\"x\"/><object type=\"QXLEVEL\"/></database>\n",
                   ModelTreeBuild::Outcome::Failed},
        // However early the build fails, only a well-formed file counts.
        StreamCase{"UnknownClassInABrokenFile",
                   kUtf8 + "<database><object type=\"QXWIDGET\" id=\"x\"/><object>",
                   ModelTreeBuild::Outcome::GivenNothing}),
    [](const auto& info) { return std::string(info.param.label); });

namespace {

// The id is what the node is looked up by, and it may differ from the "id" in the represented
// object: the object d has an attribute that overwrites that entry with "e", yet is still found as
// "d".
struct ObjectCase {
    const char* id;
    QVariantMap object; // the node's represented object
};

// Builds the expected entry for one relationship. A null type leaves the key out, while an empty
// string is a valid pointer and is stored as an empty type, so the two must not be swapped.
QVariantMap relationship(const char* type, const QStringList& targets) {
    QVariantMap entry{{"targets", targets}};
    if (type)
        entry.insert("type", type);
    return entry;
}

} // namespace

// Each node's represented object is what inserting the object's texts one by one gives, however
// many objects before it had the same keys or the same relationships, and one node's object
// changes without the others.
TEST(ModelTree, RepresentedObjectsAreTheObjectsTexts) {
    // The document is put together piece by piece; the lambdas below append to xml by reference,
    // so the order of their calls is the order of the objects in the file.
    QByteArray xml = kUtf8 + "<database>\n"
                             "<object type=\"QXLEVEL\" id=\"w\"><relationship name=\"children\" "
                             "idrefs=\"c d\"/></object>\n";
    // Adds a component whose parent is the root level w. The level lists just c and d, so the
    // others have to be found by id.
    const auto component = [&](const char* id, const QByteArray& parts) {
        xml += "<object type=\"QXEXPRESSION\" id=\"" + QByteArray(id) + "\">" + parts +
               "<relationship name=\"parent\" idrefs=\"w\"/></object>\n";
    };
    // Unlike component, this adds no parent relationship; each call passes its own among the
    // parts.
    const auto port = [&](const char* type, const char* id, const QByteArray& parts) {
        xml += "<object type=\"" + QByteArray(type) + "\" id=\"" + QByteArray(id) + "\">" + parts +
               "</object>\n";
    };
    // Shared word for word by i1, i2 and o1, which gives three nodes equal relationships for the
    // independence check at the end.
    const QByteArray toC = "<relationship name=\"parent\" type=\"1/1\" idrefs=\"c\"/>";
    component("c", "<attribute name=\"name\">Pump</attribute><attribute name=\"b\">1</attribute>");
    // Later texts win over earlier ones, even over the object's own class and id: b goes from 2 to
    // 3, class ends as "X" and id as "e".
    component("d", "<attribute name=\"b\">2</attribute><attribute name=\"name\">Tank</attribute>"
                   "<attribute name=\"b\">3</attribute><attribute name=\"class\">X</attribute>"
                   "<attribute name=\"id\">e</attribute>");
    port("QXINPUT", "i1", "<attribute name=\"name\">rate</attribute>" + toC);
    port("QXINPUT", "i2", "<attribute name=\"name\">load</attribute>" + toC);
    // The attribute called relationships would land on the same key as the port's relationships;
    // the map wins and the text "r" is gone.
    port("QXOUTPUT", "o1",
         "<attribute name=\"name\">flow</attribute><attribute name=\"relationships\">r"
         "</attribute>" +
             toC);
    // The second "to" replaces the first entirely, type included. Its targets are split at each
    // single space, so "a  b" gives "a", an empty text and "b".
    port("QXOUTPUT", "o2",
         "<relationship name=\"parent\" idrefs=\"c\"/><relationship name=\"to\" type=\"\" "
         "idrefs=\"\"/><relationship name=\"to\" type=\"0/0\" idrefs=\"a  b\"/>");
    port("QXOUTPUT", "o3", "<relationship name=\"parent\" type=\"1/1\" idrefs=\"c d\"/>");
    // An empty type is kept, an absent one left out.
    port("QXOUTPUT", "o4", "<relationship name=\"parent\" type=\"\" idrefs=\"c d\"/>");
    // Together with o3 and o4 this makes three ports with the same targets, whose entries differ
    // in the type alone: "1/1", empty and absent.
    port("QXOUTPUT", "o5", "<relationship name=\"parent\" idrefs=\"c d\"/>");
    // More kinds of object than any model has, each its own keys.
    for (int k = 0; k < 80; ++k)
        component(("k" + QByteArray::number(k)).constData(),
                  "<attribute name=\"key" + QByteArray::number(k) + "\">v</attribute>");
    xml += "</database>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("model.xml");
    ASSERT_TRUE(test::writeTestFile(path, xml));

    const QVariantMap toCEntry{{"parent", relationship("1/1", {"c"})}};
    // Objects without a name attribute expect their class as the name. The order of the first rows
    // matters: cases[3] and cases[4] are used further down as i2 and o1, so add new rows after
    // those.
    const std::vector<ObjectCase> cases = {
        {"c", {{"class", "QXEXPRESSION"}, {"id", "c"}, {"name", "Pump"}, {"b", "1"}}},
        {"d", {{"class", "X"}, {"id", "e"}, {"name", "Tank"}, {"b", "3"}}},
        {"i1", {{"class", "QXINPUT"}, {"id", "i1"}, {"name", "rate"}, {"relationships", toCEntry}}},
        {"i2", {{"class", "QXINPUT"}, {"id", "i2"}, {"name", "load"}, {"relationships", toCEntry}}},
        {"o1",
         {{"class", "QXOUTPUT"}, {"id", "o1"}, {"name", "flow"}, {"relationships", toCEntry}}},
        {"o2",
         {{"class", "QXOUTPUT"},
          {"id", "o2"},
          {"name", "QXOUTPUT"},
          {"relationships", QVariantMap{{"parent", relationship(nullptr, {"c"})},
                                        {"to", relationship("0/0", {"a", "", "b"})}}}}},
        {"o3",
         {{"class", "QXOUTPUT"},
          {"id", "o3"},
          {"name", "QXOUTPUT"},
          {"relationships", QVariantMap{{"parent", relationship("1/1", {"c", "d"})}}}}},
        {"o4",
         {{"class", "QXOUTPUT"},
          {"id", "o4"},
          {"name", "QXOUTPUT"},
          {"relationships", QVariantMap{{"parent", relationship("", {"c", "d"})}}}}},
        {"o5",
         {{"class", "QXOUTPUT"},
          {"id", "o5"},
          {"name", "QXOUTPUT"},
          {"relationships", QVariantMap{{"parent", relationship(nullptr, {"c", "d"})}}}}},
        {"k0", {{"class", "QXEXPRESSION"}, {"id", "k0"}, {"name", "QXEXPRESSION"}, {"key0", "v"}}},
        {"k79",
         {{"class", "QXEXPRESSION"}, {"id", "k79"}, {"name", "QXEXPRESSION"}, {"key79", "v"}}},
    };
    const XmlDocument document = XmlDocument::parseFile(path);
    ASSERT_TRUE(document);
    // Each pass makes a new build, so the changes made to i1 at the end of the first pass do not
    // reach the second.
    for (const bool streamed : {true, false}) {
        SCOPED_TRACE(streamed ? "streamed" : "parsed");
        ModelTreeBuild build = streamed ? ModelTreeBuilder::fromModelDocument(path)
                                        : ModelTreeBuilder::fromXml(document);
        ASSERT_TRUE(build.built()) << build.failure.toStdString();
        for (const ObjectCase& c : cases) {
            SCOPED_TRACE(c.id);
            const ModelNode* node = build.tree.nodeWithId(c.id);
            ASSERT_TRUE(node);
            EXPECT_EQ(node->representedObject(), c.object);
        }
        // Changes i1 after all the cases were compared, since its own row would no longer match.
        // The nested map is copied out, extended and put back, which replaces the whole entry.
        // Then i2 and o1, which had equal relationships, must still match their rows.
        ModelNode* rate = build.tree.nodeWithId("i1");
        QVariantMap changed = rate->representedObject().value("relationships").toMap();
        changed.insert("extra", QVariantMap());
        rate->representedObject().insert("relationships", changed);
        rate->representedObject().insert("name", "speed");
        EXPECT_EQ(build.tree.nodeWithId("i2")->representedObject(), cases[3].object);
        EXPECT_EQ(build.tree.nodeWithId("o1")->representedObject(), cases[4].object);
    }
}

// The index finds every id it was given, the later node of a repeated id, and nothing else,
// also once it has grown far beyond the room reserved for it.
TEST(ModelIdIndex, FindsEachIdsLastNode) {
    // The index is handed the list of ids on each call and is given positions into it, so an id
    // has to be in the list before its position is inserted.
    ModelIdIndex index;
    // Room for 4 against 5001 insertions makes the index grow many times.
    index.reserve(4);
    std::vector<QString> ids;
    for (int i = 0; i < 5000; ++i) {
        // Positions 7, 1007, 2007, 3007 and 4007 all get the id "again", so 4007 is the one to
        // find. It also means that "n7" never exists and must give -1, as must "n", which is
        // merely the start of other ids.
        ids.push_back(i % 1000 == 7 ? QStringLiteral("again") : "n" + QString::number(i));
        index.insert(ids, i);
    }
    // A null QString equals an empty one, so the id stored at 5000 is found by looking up "".
    ids.push_back(QString());
    index.insert(ids, 5000);
    for (const auto& [id, position] : std::vector<std::pair<QString, int>>{
             {"n0", 0}, {"n4999", 4999}, {"again", 4007}, {"", 5000}, {"n7", -1}, {"n", -1}}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(index.find(ids, id), position);
    }
    // An index that was given nothing finds nothing, even though the list passed to it does
    // contain "n0".
    EXPECT_EQ(ModelIdIndex().find(ids, QStringLiteral("n0")), -1);
}

// A component's outputs go in "varid" text order, equal texts in their listed order and outputs
// without one last, however many the component has.
TEST(ModelTree, OutputsGoInVaridOrderAtAnyCount) {
    // With 5 outputs the varids are 3, 2, 1, none and 3, so the order must be o2 o1 o0 o4 o3: o4
    // follows o0 because their texts are equal, and o3 has no varid.
    for (const int count : {2, 5, 16, 17, 40}) {
        SCOPED_TRACE(count);
        QByteArray xml = kUtf8 + "<database><object type=\"QXLEVEL\" id=\"w\"><relationship "
                                 "name=\"children\" idrefs=\"c\"/></object>";
        QByteArray outputs;
        QByteArray ports;
        // Varids "3", "2", "1", none, "3", ... repeating: each text many times over.
        QList<std::pair<int, QString>> expected; // (varid rank, name) in listed order
        for (int o = 0; o < count; ++o) {
            const int kind = o % 4;
            const QByteArray id = "o" + QByteArray::number(o);
            // No space before the first id, because the targets are split at each space and a
            // leading one would add an empty target.
            outputs += (o ? " " : "") + id;
            ports += "<object type=\"QXOUTPUT\" id=\"" + id + "\"><attribute name=\"name\">" + id +
                     "</attribute>" +
                     (kind == 3 ? QByteArray()
                                : "<attribute name=\"varid\">" + QByteArray::number(3 - kind) +
                                      "</attribute>") +
                     "</object>";
            // Rank 4 puts the outputs without a varid behind 1, 2 and 3. Numbers can stand for
            // text order here because each varid is a single digit.
            expected.append({kind == 3 ? 4 : 3 - kind, QString::fromLatin1(id)});
        }
        xml += "<object type=\"QXEXPRESSION\" id=\"c\"><relationship name=\"parent\" "
               "idrefs=\"w\"/><relationship name=\"outputs\" idrefs=\"" +
               outputs + "\"/></object>" + ports + "</database>";
        // Must be a stable sort: equal ranks have to keep their listed order, which std::sort does
        // not promise.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList names;
        for (const auto& [rank, name] : expected)
            names << name;
        const XmlDocument document = XmlDocument::parse(xml);
        ASSERT_TRUE(document);
        const ModelTreeBuild build = ModelTreeBuilder::fromXml(document);
        ASSERT_TRUE(build.built()) << build.failure.toStdString();
        // The component has no name attribute and so appears under its class.
        EXPECT_EQ(outline(build.tree), "QXEXPRESSION(inputs outputs(" + names.join(' ') + "))");
        const ModelNode* group = build.tree.nodeWithId("c")->group("outputs");
        // The rows must describe the sorted order; a row kept from the listed order would point a
        // view at the wrong output.
        for (int row = 0; row < group->childCount(); ++row)
            EXPECT_EQ(group->child(row)->row(), row);
    }
}
