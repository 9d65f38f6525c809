/*
 * Checks how recorded output ports are gathered from a model tree, put in the order of a results
 * file's header, and coloured. The helpers build small trees of components, groups and ports;
 * collectRecorders walks them, matchLabels picks and orders the records by header label, and
 * colorByHue then colours the list by position. constructDependentVariables is tested as the whole
 * path, with a results file written by the fixture and read back for its header. The order
 * matters: a colour depends on the place in the matched list, not on the walk.
 */
#include "results/DependentVariableList.h"
#include "document/ModelNode.h"
#include "results/ResultsFileReader.h"

#include "ResultsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane;
using namespace sorvane::test;

namespace {

std::unique_ptr<ModelNode> component(const QString& name, const QString& className = "QXLEVEL") {
    return std::make_unique<ModelNode>(
        QVariantMap{{"class", className}, {"id", "id-" + name}, {"name", name}});
}

// Unlike a component, a group has a name but neither class nor id, which is what tells the two
// apart when a component is called "inputs".
std::unique_ptr<ModelNode> group(const char* name) {
    return std::make_unique<ModelNode>(QVariantMap{{"name", QString::fromLatin1(name)}});
}

std::unique_ptr<ModelNode> port(const QString& name, const QVariant& recordp,
                                const char* className = "QXOUTPUT") {
    QVariantMap object{
        {"class", QString::fromLatin1(className)}, {"id", "id-" + name}, {"name", name}};
    // An invalid variant leaves the key out altogether, so a test can cover a port that has no
    // recordp at all.
    if (recordp.isValid())
        object.insert("recordp", recordp);
    return std::make_unique<ModelNode>(object);
}

// A component with its two groups, the given output ports, and sub-components before them.
ModelNode* addComponent(ModelNode& parent, const QString& name,
                        std::vector<std::unique_ptr<ModelNode>> outputs = {}) {
    ModelNode* node = parent.appendChild(component(name));
    node->appendChild(group("inputs"));
    ModelNode* out = node->appendChild(group("outputs"));
    for (auto& p : outputs)
        out->appendChild(std::move(p));
    return node;
}

// Filled by push_back because unique_ptr elements cannot be copied out of a braced list.
std::vector<std::unique_ptr<ModelNode>> outputs(std::initializer_list<const char*> names) {
    std::vector<std::unique_ptr<ModelNode>> list;
    for (const char* n : names)
        list.push_back(port(QString::fromLatin1(n), "YES"));
    return list;
}

QStringList namesOf(const std::vector<DependentVariable>& list) {
    QStringList names;
    for (const auto& v : list)
        names << v.name();
    return names;
}

// World (the root) holds level Plant with component Pump; Pump records flow, Plant records level.
struct PlantModel {
    std::unique_ptr<ModelNode> world = component("World");
    ModelNode* plant = nullptr;
    // Pump is appended before Plant's own groups, so sub-components come first among the children.
    // The raw plant pointer stays valid as long as world keeps the tree alive.
    PlantModel() {
        plant = world->appendChild(component("Plant"));
        addComponent(*plant, "Pump", outputs({"flow"}));
        plant->appendChild(group("inputs"));
        ModelNode* out = plant->appendChild(group("outputs"));
        out->appendChild(port("level", "YES"));
        // The root's own recorded outputs are never collected.
        world->appendChild(group("inputs"));
        world->appendChild(group("outputs"))->appendChild(port("rootOutput", "YES"));
    }
    std::vector<ModelNode*> topLevel() const { return {plant}; }
};

} // namespace

TEST(DependentVariables, CollectsSubComponentOutputsBeforeTheLevelsOwn) {
    const PlantModel model;
    const auto recorders = collectRecorders(model.topLevel());
    EXPECT_EQ(namesOf(recorders), (QStringList{"World/Plant/Pump/flow", "World/Plant/level"}));
    EXPECT_EQ(recorders[0].id(), QStringLiteral("id-flow"));
    EXPECT_FALSE(recorders[0].includep());
    EXPECT_EQ(recorders[0].scale(), 1.0f);
    EXPECT_FALSE(recorders[0].hasColor());

    // The final list follows the labels, whatever the walk order.
    const auto matched = matchLabels(recorders, {"level", "flow"});
    EXPECT_EQ(namesOf(matched), (QStringList{"World/Plant/level", "World/Plant/Pump/flow"}));
}

TEST(DependentVariables, RecordpIsReadAsATruthValue) {
    struct Case {
        QVariant recordp;
        bool recorded;
    };
    // The rows fit a reading that skips leading blanks, a sign and zeros, and then looks at one
    // character: Y, T or a digit from 1 to 9 means true. So " +007" comes to 7 and is true, "yes
    // please" is true by its first letter, and "000" and "-0" have nothing left and are false.
    const std::vector<Case> cases = {
        {"YES", true}, {"true", true},       {"1", true},  {" +007", true},
        {"t", true},   {"yes please", true}, {"9", true},  {QVariant(true), true},
        {"NO", false}, {"false", false},     {"0", false}, {"000", false},
        {"", false},   {"-0", false},        {"x", false}, {QVariant(), false},
    };
    for (const auto& c : cases) {
        auto level = component("L");
        addComponent(*level, "C");
        // Child 0 is the component just added. The tree is built anew for each case, so one
        // recorded port cannot count towards the next.
        level->child(0)->group("outputs")->appendChild(port("p", c.recordp));
        EXPECT_EQ(collectRecorders({level.get()}).size(), c.recorded ? 1u : 0u)
            << c.recordp.toString().toStdString();
    }
}

TEST(DependentVariables, InputsAreNeverSearchedAndOutputsOneLevelDeep) {
    auto level = component("L");
    ModelNode* c = addComponent(*level, "C");
    c->group("inputs")->appendChild(port("in", "YES", "QXINPUT"));
    // The port itself is not recorded but has a recorded child, so an empty result shows that the
    // walk does not go below the ports of a group.
    ModelNode* p = c->group("outputs")->appendChild(port("out", "NO"));
    p->appendChild(port("deeper", "YES"));
    EXPECT_TRUE(collectRecorders({level.get()}).empty());
}

TEST(DependentVariables, AComponentNamedLikeAGroupIsStillSearched) {
    auto level = component("L");
    addComponent(*level, "inputs", outputs({"a"}));
    addComponent(*level, "outputs", outputs({"b"}));
    EXPECT_EQ(namesOf(collectRecorders({level.get()})), (QStringList{"L/inputs/a", "L/outputs/b"}));
}

TEST(DependentVariables, LabelsMatchRecordsOfTheSamePortNameInOrder) {
    auto level = component("L");
    addComponent(*level, "A", outputs({"flow"}));
    addComponent(*level, "B", outputs({"flow"}));
    addComponent(*level, "C", outputs({"level"}));
    const auto recorders = collectRecorders({level.get()});
    struct Case {
        QStringList labels;
        QStringList names;
    };
    // Each repeat of a label takes the next record with that port name, whatever labels stand
    // between. When the records run out, the last one is used again: three "flow" labels over A
    // and B give A, B, B. A label without any record is left out of the result and logged.
    const std::vector<Case> cases = {
        {{"flow", "flow"}, {"L/A/flow", "L/B/flow"}},
        {{"flow", "level", "flow"}, {"L/A/flow", "L/C/level", "L/B/flow"}},
        {{"flow", "flow", "flow"}, {"L/A/flow", "L/B/flow", "L/B/flow"}},
        {{"level", "level"}, {"L/C/level", "L/C/level"}},
        {{"missing", "level"}, {"L/C/level"}},
        {{}, {}},
    };
    LogCapture log;
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(matchLabels(recorders, c.labels)), c.names)
            << c.labels.join(",").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("missing")));
}

TEST(DependentVariables, LabelKeyIsTheLastPathComponent) {
    // Trailing slashes are dropped before the last part is taken, but a lone "/" is kept as it is.
    const std::vector<std::pair<QString, QString>> cases = {
        {"World/Pump/flow", "flow"},
        {"flow", "flow"},
        {"World/Pump/", "Pump"},
        {"a//", "a"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(lastPathComponent(path), key) << path.toStdString();
}

// Straight-line distance in RGB, with alpha left out; black to white is about 1.73, which gives
// the scale for the thresholds used with it.
float colourDistance(const PlotColor& a, const PlotColor& b) {
    return std::sqrt((a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                     (a.blue - b.blue) * (a.blue - b.blue));
}

TEST(DependentVariables, TheKthOfDOutputsTakesTheHueKOverD) {
    struct Case {
        size_t count;
        std::vector<PlotColor> colors;
    };
    // The divisor is the count and not the count less one. Two outputs get hues 0 and 0.5, red and
    // cyan; dividing by one would put the second at hue 1, which is red again.
    const std::vector<Case> cases = {
        {1, {{1, 0, 0, 1}}},
        {2, {{1, 0, 0, 1}, {0, 1, 1, 1}}},
        {3, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<DependentVariable> variables(c.count);
        colorByHue(variables);
        for (size_t k = 0; k < c.count; ++k) {
            const PlotColor& got = variables[k].color();
            EXPECT_NEAR(got.red, c.colors[k].red, 1e-6) << c.count << " outputs, #" << k;
            EXPECT_NEAR(got.green, c.colors[k].green, 1e-6) << c.count << " outputs, #" << k;
            EXPECT_NEAR(got.blue, c.colors[k].blue, 1e-6) << c.count << " outputs, #" << k;
            EXPECT_EQ(got.alpha, 1.0f);
        }
    }
    // Seven outputs: hues added up in single precision, k / 7 each, at full strength.
    std::vector<DependentVariable> seven(7);
    colorByHue(seven);
    // The sum is repeated here exactly as expected of colorByHue, because adding a rounded step
    // can differ in the last bits from k / 7 worked out directly, and the hues and colours are
    // compared without a tolerance.
    const auto step = static_cast<float>(1.0 / 7.0);
    float hue = 0.0f;
    for (size_t k = 0; k < seven.size(); ++k) {
        EXPECT_EQ(seven[k].hue(), hue) << k;
        const PlotColor want = colorWithDeviceHue(double{hue}, 1, 1, 1);
        EXPECT_EQ(seven[k].color(), want) << k;
        hue += step;
    }
    std::vector<DependentVariable> none;
    colorByHue(none); // nothing to colour, nothing to divide by
    EXPECT_TRUE(none.empty());
}

TEST(DependentVariables, DistinctColoursAvoidTheAxisBlueAndTheBackground) {
    std::vector<DependentVariable> one(1);
    colorByHue(one, OutputColors::Distinct);
    EXPECT_EQ(one[0].color(), (PlotColor{1, 0, 0, 1}));

    // Evenly spaced hues would fail here: with three outputs the third is pure blue, at distance 0
    // from the axis. Each colour is held away from the axis, from the background and from the
    // colours before it, so each pair is compared once; 24 outputs make 276 pairs.
    const PlotColor axisBlue{0, 0, 1, 1};
    const PlotColor background{0, 0, 0, 1};
    for (size_t count : {2u, 3u, 4u, 6u, 7u, 12u, 24u}) {
        std::vector<DependentVariable> variables(count);
        colorByHue(variables, OutputColors::Distinct);
        for (size_t i = 0; i < count; ++i) {
            const PlotColor& c = variables[i].color();
            EXPECT_EQ(c.alpha, 1.0f);
            EXPECT_GT(colourDistance(c, axisBlue), 0.4f) << count << " outputs, #" << i;
            EXPECT_GT(colourDistance(c, background), 0.55f) << count << " outputs, #" << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_GT(colourDistance(c, variables[j].color()), 0.15f)
                    << count << " outputs, #" << j << " and #" << i;
        }
    }
}

TEST(DependentVariables, DeviceColoursOfTheSixSectors) {
    struct Case {
        double hue;
        PlotColor color;
    };
    // Hue 0.25 lies halfway through the second sector, where green is full and red falls from 1 to
    // 0, hence 0.5. Hue 1 must come round to red like hue 0.
    const Case cases[] = {{0.0, {1, 0, 0, 1}},     {1.0 / 6, {1, 1, 0, 1}}, {0.5, {0, 1, 1, 1}},
                          {5.0 / 6, {1, 0, 1, 1}}, {1.0, {1, 0, 0, 1}},     {0.25, {0.5, 1, 0, 1}}};
    for (const auto& c : cases) {
        const PlotColor color = colorWithDeviceHue(c.hue, 1, 1, 1);
        EXPECT_NEAR(color.red, c.color.red, 1e-6) << c.hue;
        EXPECT_NEAR(color.green, c.color.green, 1e-6) << c.hue;
        EXPECT_NEAR(color.blue, c.color.blue, 1e-6) << c.hue;
    }
}

TEST(DependentVariables, ConstructionReadsTheHeaderAfterTheIndependentVariables) {
    const PlantModel model;
    ResultsFixture fixture;
    LogCapture log;
    ResultsFileReader reader(fixture.write("stepper\tday\tlevel\tflow\n1 1\t2\t3\n"));
    const std::optional<ResultsHeader> header = reader.readHeader();
    ASSERT_TRUE(header);
    QString headerError;
    // With 1 as the second argument, the labels start after both "stepper" and "day", as the next
    // check shows.
    const DependentVariableList list =
        constructDependentVariables(model.topLevel(), 1, *header, &headerError);
    EXPECT_EQ(list.responseVariableLabels, (QStringList{"level", "flow"}));
    EXPECT_EQ(namesOf(list.variables), (QStringList{"World/Plant/level", "World/Plant/Pump/flow"}));
    // Red is hue 0, the first place. The walk finds Pump's flow first, so this also shows that
    // colouring comes after the matching with the header.
    EXPECT_EQ(list.variables[0].color(), (PlotColor{1, 0, 0, 1}));
    EXPECT_TRUE(list.variables[1].hasColor());
    EXPECT_TRUE(headerError.isEmpty()) << headerError.toStdString();
}

TEST(DependentVariables, AHeaderNamingFewerOutputsThanRecordedIsAnError) {
    const PlantModel model;
    ResultsFixture fixture;
    LogCapture log;
    ResultsFileReader reader(fixture.write("stepper\tday\tlevel\n1 1\t2\n"));
    QString headerError;
    // The model records two outputs and the header names only "level". The mismatch is reported
    // through headerError, and the labels that were read are still returned.
    const DependentVariableList list =
        constructDependentVariables(model.topLevel(), 1, *reader.readHeader(), &headerError);
    EXPECT_EQ(list.responseVariableLabels, (QStringList{"level"}));
    EXPECT_TRUE(headerError.contains(QStringLiteral("names 1 recorded outputs")))
        << headerError.toStdString();
}

TEST(DependentVariables, APortWithoutIdStillGetsTheDefaults) {
    auto level = component("L");
    ModelNode* c = addComponent(*level, "C");
    // Built by hand because port() always sets an id.
    c->group("outputs")->appendChild(std::make_unique<ModelNode>(
        QVariantMap{{"class", "QXOUTPUT"}, {"name", "p"}, {"recordp", "1"}}));
    const auto recorders = collectRecorders({level.get()});
    ASSERT_EQ(recorders.size(), 1u);
    EXPECT_TRUE(recorders[0].id().isEmpty());
    EXPECT_EQ(recorders[0].scale(), 1.0f);
    EXPECT_FALSE(recorders[0].includep());
}
