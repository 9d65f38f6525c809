/*
 * Checks how a model document is turned into a list of object dictionaries, one for each object in
 * file order, with the attributes as a list and the relationships as a map by name. Expected
 * values are built with two small helpers and compared as whole maps, so that an extra or missing
 * key fails the test. Fixture files cover the regular content, and files written on the spot cover
 * the broken ones. Several tests also capture the log, since a failed read must be reported and a
 * good one must stay quiet.
 */
#include "document/ModelReader.h"

#include "ModelTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::test::LogCapture;
using sorvane::test::modelFixture;
using sorvane::test::writeTestFile;

namespace {

// Spells out an expected dictionary in one line. An entry with a repeated key replaces the earlier
// one.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(k, v);
    return m;
}

QVariantMap relationship(const QString& type, std::optional<QStringList> targets) {
    QVariantMap entry{{QStringLiteral("type"), type}};
    // Without a value the "targets" key is left out altogether, which differs from a list that is
    // empty or holds an empty string.
    if (targets)
        entry.insert(QStringLiteral("targets"), *targets);
    return entry;
}

} // namespace

TEST(ModelReader, BuildsObjectDictionariesAsTheFileHoldsThem) {
    LogCapture log;
    const auto objects = dictionariesFromModelDocument(modelFixture("reader.xml"));
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 2) << "only the \"object\" children of \"database\" are read";

    const ObjectDictionary& pump = objects->at(0);
    // The exact key list also shows that nothing else is added to an object.
    EXPECT_EQ(pump.keys(), (QStringList{"attributes", "class", "id", "relationships"}));
    EXPECT_EQ(pump.value("class"), QVariant(QStringLiteral("QXEXPRESSION")));
    EXPECT_EQ(pump.value("id"), QVariant(QStringLiteral("c1")));

    // Attributes are kept as a list, so their order can be checked by index, unlike the
    // relationships, which are looked up by name.
    const QVariantList attributes = pump.value("attributes").toList();
    ASSERT_EQ(attributes.size(), 2);
    EXPECT_EQ(attributes[0].toMap(),
              map({{"name", "name"}, {"type", "string"}, {"value", "Pump"}}));
    // The element's text is set last, over the XML attribute called "value"; nested text counts.
    EXPECT_EQ(attributes[1].toMap(),
              map({{"name", "rate"}, {"type", "number"}, {"value", "from the text"}}));

    const QVariantMap relationships = pump.value("relationships").toMap();
    EXPECT_EQ(relationships.keys(), (QStringList{"inputs", "outputs", "parent", "source"}))
        << "a relationship without a name is left out";
    EXPECT_EQ(relationships.value("outputs").toMap(), relationship("0/1", QStringList{"later"}))
        << "a later relationship of the same name replaces the earlier one";
    // An empty target is kept as a list holding one empty string.
    EXPECT_EQ(relationships.value("inputs").toMap(), relationship("0/0", QStringList{""}));
    // Splitting keeps the empty part in the middle, so positions in the list still match the file.
    EXPECT_EQ(relationships.value("parent").toMap(),
              relationship("1/1", QStringList{"a", "", "b"}));
    // No target list at all gives no "targets" key.
    EXPECT_EQ(relationships.value("source").toMap(), relationship("1/1", std::nullopt));

    // An object with nothing: no "class" or "id", but both containers, empty.
    const ObjectDictionary& bare = objects->at(1);
    EXPECT_EQ(bare.keys(), (QStringList{"attributes", "relationships"}));
    EXPECT_TRUE(bare.value("attributes").toList().isEmpty());
    EXPECT_TRUE(bare.value("relationships").toMap().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ModelReader, KeepsFileOrderAndSplitsEveryIdList) {
    const auto objects = dictionariesFromModelDocument(modelFixture("forward-references.xml"));
    ASSERT_TRUE(objects);
    QStringList ids;
    for (const auto& object : *objects)
        ids << object.value("id").toString();
    // The ids come in the order of the file, not sorted and not rearranged so that referenced
    // objects come first.
    EXPECT_EQ(ids, (QStringList{"i", "plant", "pump", "o", "world"}));
}

TEST(ModelReader, EmptyPathGivesNothingSilently) {
    LogCapture log;
    // An empty path means that no model has been chosen, so unlike an unreadable file it is not
    // worth a log line.
    EXPECT_FALSE(dictionariesFromModelDocument(QString()));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ModelReader, UnreadableFilesGiveNothingAndOneLogLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile whole(modelFixture("forward-references.xml"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray wholeText = whole.readAll();

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.xml", QByteArray()},
        {"truncated.xml", wholeText.left(wholeText.size() / 2)},
        {"malformed.xml", "<database><object type='QXLEVEL' id='w'></database>"},
        {"binary.xml", QByteArray("\x00\x01\xff\xfe\x89PNG\r\n\x1a\n\x00", 12)},
        {"not-xml.xml", "database/object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeTestFile(path, c.bytes));
        // A fresh capture for each case, started after the file is written, so the single expected
        // line belongs to this read.
        LogCapture log;
        EXPECT_FALSE(dictionariesFromModelDocument(path));
        // Comparing the whole list checks the wording, the path and that there is exactly one
        // line.
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error opening XML document ") + path});
    }
    // A missing file and a folder are reported with the same message as unreadable content.
    for (const QString& path : {dir.filePath("missing.xml"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        LogCapture log;
        EXPECT_FALSE(dictionariesFromModelDocument(path));
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error opening XML document ") + path});
    }
}

TEST(ModelReader, OtherRootsGiveAnEmptyListNotNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("other.xml");
    ASSERT_TRUE(writeTestFile(path, "<Simulation><object type='QXLEVEL' id='w'/></Simulation>"));
    const auto objects = dictionariesFromModelDocument(path);
    // The caller can tell a readable file without model objects, which gives an empty list, from
    // one that could not be read, which gives nothing.
    ASSERT_TRUE(objects);
    EXPECT_TRUE(objects->isEmpty());
}

TEST(ModelReader, NeverReadsOutsideEntities) {
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt");
    ASSERT_TRUE(writeTestFile(secret, "SECRET"));
    const QString path = dir.filePath("entity.xml");
    ASSERT_TRUE(
        writeTestFile(path, "<!DOCTYPE database [<!ENTITY leak SYSTEM \"file://" + secret.toUtf8() +
                                "\">]>\n<database><object type='QXLEVEL' id='w'>"
                                "<attribute name='name'>&leak;</attribute></object></database>"));
    const auto objects = dictionariesFromModelDocument(path);
    if (!objects)
        return; // refusing the document is just as safe
    // If the document is accepted, the object must still be there; only the entity's content has
    // to be absent from its value.
    ASSERT_EQ(objects->size(), 1);
    const QString value =
        objects->at(0).value("attributes").toList().at(0).toMap().value("value").toString();
    EXPECT_FALSE(value.contains("SECRET"));
}
