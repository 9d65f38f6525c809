/*
 * Checks that simulation settings survive the way from a record to an XML file and back, and what
 * happens when they cannot. fileBytes turns a record into bytes and gives nothing if a value
 * cannot be written; writeToURL puts such bytes on disk and, given a third path, notes it in the
 * application settings. loadDataRepresentation and readFile go the other way and return a null
 * record with a message on failure. The fixtures cover missing, doubled and older elements and
 * several text encodings. The tests of saving write into temporary folders but share the
 * application's QSettings.
 */
#include "document/SimulationFile.h"

#include "document/SimulationSettings.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sorvane;

namespace {

// The folder is a macro set at build time and joined to the rest as string literals, so the tests
// do not depend on the working directory.
QString fixture(const char* name) {
    return QStringLiteral(SORVANE_TESTS_DIR "/document/fixtures/") + QString::fromLatin1(name);
}

// Returns a null pointer when the file is refused, so callers assert on the record before using
// it. The message is optional.
SettingsRecordPtr readFixture(const char* name, QString* error = nullptr) {
    return SimulationFile::readFile(fixture(name), error);
}

// The index must be within the list: at() does not check it in release builds. A key missing from
// the row shows up as missing in the returned map.
Row rowAt(const SettingsRecord& record, const char* list, int index) {
    return record.rows(QString::fromLatin1(list)).at(index).toMap();
}

// Starts from what the application itself puts into a new document, so these tests follow a change
// of its defaults. The record is used after the local settings object is gone, so the returned
// pointer has to keep it alive.
SettingsRecordPtr newDocumentRecord() {
    SimulationSettings settings;
    settings.setUpNewDocument();
    return settings.theDictionary();
}

} // namespace

TEST(SimulationFile, NewDocumentWritesEveryElementInOrder) {
    const auto bytes = SimulationFile::fileBytes(*newDocumentRecord());
    ASSERT_TRUE(bytes);
    const QString text = QString::fromLatin1(*bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"macintosh\"?>")));
    // Each search starts where the last element was found, so an element that is present but comes
    // too early is not found and the test fails. This is how the order is checked.
    qsizetype at = 0;
    for (const char* element :
         {"<ModelPath/>", "<StepsPerDay>10</StepsPerDay>",
          "<StartDay>2001-01-01 00:00:00 +0000</StartDay>", "<RunLength>100</RunLength>",
          "<ReportStep>10</ReportStep>", "<Dimensions>{ 1, 1 }</Dimensions>", "<GCD/>"}) {
        const qsizetype found = text.indexOf(QString::fromLatin1(element), at);
        ASSERT_GE(found, 0) << element << "\n" << text.toStdString();
        at = found;
    }
    // Without the closing bracket the search covers every element whose name begins with Output. A
    // new document has no rows and so writes none.
    EXPECT_FALSE(text.contains(QStringLiteral("<Output")));
}

TEST(SimulationFile, NewDocumentReadsBack) {
    const auto bytes = SimulationFile::fileBytes(*newDocumentRecord());
    const auto record = SimulationFile::loadDataRepresentation(*bytes);
    ASSERT_TRUE(record);
    // An empty element reads back as a key that is present with empty text, and not as a missing
    // key.
    EXPECT_TRUE(record->contains(QStringLiteral("modelPath")));
    EXPECT_EQ(record->text(QStringLiteral("modelPath")), QString());
    EXPECT_EQ(record->text(QStringLiteral("GCD")), QString());
    EXPECT_EQ(record->value(QStringLiteral("startDay")).toDateTime(), referenceDate());
    EXPECT_EQ(record->text(QStringLiteral("stepsPerDay")), QStringLiteral("10"));
    // No row elements were written, yet the three lists are there after reading, as empty lists.
    // Code that uses the record can count on the keys.
    for (const char* list : {"outputs", "initializations", "steppers"}) {
        EXPECT_TRUE(record->contains(QString::fromLatin1(list)));
        EXPECT_TRUE(record->rows(QString::fromLatin1(list)).isEmpty());
    }
}

TEST(SimulationFile, RowsRoundTripAndDropCoordinatesOfOutputsAndSteppers) {
    auto record = newDocumentRecord();
    // The é is outside ASCII, so it tests the conversion to the file's encoding and back.
    record->setValue(QStringLiteral("modelPath"), QStringLiteral("/models/café.xml"));
    record->setValue(QStringLiteral("outputs"),
                     RowList{Row{{QStringLiteral("portPath"), QStringLiteral("/P/out")},
                                 {QStringLiteral("outputPath"), QStringLiteral("/tmp/o.txt")},
                                 {QStringLiteral("coordinates"), QStringLiteral("{ 0, 0 }")}}});
    record->setValue(QStringLiteral("initializations"),
                     RowList{Row{{QStringLiteral("portPath"), QStringLiteral("/P/in")},
                                 {QStringLiteral("coordinates"), QStringLiteral("{ 1, 0 }")},
                                 {QStringLiteral("value"), QVariant(2.5f)}}});
    record->setValue(QStringLiteral("steppers"),
                     RowList{Row{{QStringLiteral("portPath"), QStringLiteral("/P/rate")},
                                 {QStringLiteral("start"), QStringLiteral("1")},
                                 {QStringLiteral("step"), QVariant(0.5f)},
                                 {QStringLiteral("stop"), QStringLiteral("3")},
                                 {QStringLiteral("coordinates"), QStringLiteral("{ 0, 0 }")}}});
    const auto bytes = SimulationFile::fileBytes(*record);
    ASSERT_TRUE(bytes);
    // All three rows were given coordinates but only those of the initialization are written. The
    // checks for the missing keys below look at the same rule from the reading side.
    EXPECT_EQ(bytes->count("<Coordinates>"), 1);
    const auto back = SimulationFile::loadDataRepresentation(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(QStringLiteral("modelPath")), QStringLiteral("/models/café.xml"));
    EXPECT_EQ(rowAt(*back, "outputs", 0).value(QStringLiteral("outputPath")).toString(),
              QStringLiteral("/tmp/o.txt"));
    EXPECT_FALSE(rowAt(*back, "outputs", 0).contains(QStringLiteral("coordinates")));
    // The value went in as a float and comes back as text, since the file holds nothing but text.
    // The step of 0.5 below does the same.
    EXPECT_EQ(rowAt(*back, "initializations", 0).value(QStringLiteral("value")).toString(),
              QStringLiteral("2.5"));
    EXPECT_EQ(rowAt(*back, "steppers", 0).value(QStringLiteral("step")).toString(),
              QStringLiteral("0.5"));
    EXPECT_FALSE(rowAt(*back, "steppers", 0).contains(QStringLiteral("coordinates")));
}

TEST(SimulationFile, FixtureTable) {
    struct Case {
        const char* file;
        const char* key;
        const char* expected; // nullptr: the key is absent
    };
    // Values are compared as text, so "4.000000" and "inf" have to match letter by letter. An
    // unreadable start day leaves the key out, while a missing one gives the reference date. The
    // three encodings all have to give the same path.
    const Case cases[] = {
        {"no-gcd.xml", "GCD", "0"},
        {"two-gcd.xml", "GCD", "0"},
        {"no-gcd.xml", "stepsPerDay", nullptr},
        {"steps-and-dt.xml", "stepsPerDay", "8"},
        {"dt-quarter.xml", "stepsPerDay", "4.000000"},
        {"dt-zero.xml", "stepsPerDay", "inf"},
        {"two-startdays.xml", "startDay", "2001-01-01 00:00:00 +0000"},
        {"no-gcd.xml", "startDay", "2001-01-01 00:00:00 +0000"},
        {"bad-startday.xml", "startDay", nullptr},
        {"two-modelpaths.xml", "modelPath", "/first.xml"},
        {"utf8.xml", "modelPath", "/mod\u00e8le.xml"},
        {"latin1.xml", "modelPath", "/mod\u00e8le.xml"},
        {"macroman.xml", "modelPath", "/mod\u00e8le.xml"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto record = readFixture(c.file, &error);
        // Every fixture in the table has to load, including those where a key is expected to be
        // absent: a missing or unreadable value there does not refuse the document.
        ASSERT_TRUE(record) << c.file << ": " << error.toStdString();
        const QString key = QString::fromLatin1(c.key);
        if (!c.expected) {
            EXPECT_FALSE(record->contains(key)) << c.file << " " << c.key;
        } else {
            // The start day is held as a date, so for that key text() gives its written form in
            // UTC.
            EXPECT_EQ(record->text(key), QString::fromUtf8(c.expected)) << c.file << " " << c.key;
        }
    }
}

TEST(SimulationFile, OlderFormAndLastChildRules) {
    const auto record = readFixture("older-rows.xml");
    ASSERT_TRUE(record);
    EXPECT_EQ(rowAt(*record, "outputs", 0).value(QStringLiteral("portPath")).toString(),
              QStringLiteral("Pump/flow"));
    // The second row has a port and no file. Its outputPath stays absent and is not filled with an
    // empty text.
    EXPECT_EQ(rowAt(*record, "outputs", 1).value(QStringLiteral("portPath")).toString(),
              QStringLiteral("Tank/level"));
    EXPECT_FALSE(rowAt(*record, "outputs", 1).contains(QStringLiteral("outputPath")));
    EXPECT_EQ(rowAt(*record, "initializations", 0).value(QStringLiteral("portPath")).toString(),
              QStringLiteral("/last"));
    EXPECT_EQ(rowAt(*record, "initializations", 0).value(QStringLiteral("coordinates")).toString(),
              QStringLiteral("{ 1, 2 }"));
    // Steppers know no older form.
    EXPECT_EQ(rowAt(*record, "steppers", 0).value(QStringLiteral("portPath")).toString(),
              QStringLiteral("/P/rate"));
}

TEST(SimulationFile, RefusesBrokenOrIncompleteDocuments) {
    for (const char* file : {"no-modelpath.xml", "truncated.xml"}) {
        QString error;
        // A refusal has to say why: a null record with an empty message would leave the user
        // without a reason.
        EXPECT_FALSE(readFixture(file, &error)) << file;
        EXPECT_FALSE(error.isEmpty()) << file;
    }
    QString error;
    // The length is given because the bytes hold zeros, at which a plain C string would end. Eight
    // bytes and the two zeros make 10.
    EXPECT_FALSE(
        SimulationFile::loadDataRepresentation(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), &error));
    EXPECT_FALSE(SimulationFile::loadDataRepresentation(QByteArray(), &error));
    // Nesting of 50000 levels has to end in a null record and not in an exhausted stack.
    const QByteArray deep = "<Simulation>" + QByteArray("<x>").repeated(50000) +
                            QByteArray("</x>").repeated(50000) + "</Simulation>";
    EXPECT_FALSE(SimulationFile::loadDataRepresentation(deep, &error));
}

// The entity points to a file outside the document. Its content must not reach the record, or
// opening a document could pull in other files of the user.
TEST(SimulationFile, ExternalEntityIsNeverRead) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret"));
    ASSERT_TRUE(test::writeTestFile(secret, "TOPSECRET"));
    const QByteArray text =
        "<?xml version='1.0'?><!DOCTYPE Simulation [<!ENTITY e SYSTEM '" +
        QFile::encodeName(secret) +
        "'>]><Simulation><ModelPath>&e;</ModelPath><Dimensions>{ 1, 1 }</Dimensions>"
        "<RunLength>1</RunLength><ReportStep>1</ReportStep></Simulation>";
    const auto record = SimulationFile::loadDataRepresentation(text);
    // Both outcomes are accepted, refusing the document or reading it without the file's content.
    if (record) {
        EXPECT_FALSE(
            record->text(QStringLiteral("modelPath")).contains(QStringLiteral("TOPSECRET")));
    }
}

TEST(SimulationFile, LargeDocumentReads) {
    QByteArray text = "<Simulation><ModelPath>/m</ModelPath><Dimensions>{ 1, 1 "
                      "}</Dimensions><RunLength>1</RunLength><ReportStep>1</ReportStep>";
    // The elements lie side by side, not inside each other as in the deep document above, so their
    // number alone must not lead to a refusal.
    for (int i = 0; i < 20000; ++i)
        text += "<Output><PortPath>/P/o" + QByteArray::number(i) + "</PortPath></Output>";
    text += "</Simulation>";
    const auto record = SimulationFile::loadDataRepresentation(text);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->rows(QStringLiteral("outputs")).size(), 20000);
}

TEST(SimulationFile, WriteIsAtomicAndValidAndRecordsLastPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sorvane"));
    auto record = newDocumentRecord();
    QString error;
    // The empty third argument asks for no note of the path, which the next check confirms. That
    // check needs a settings store in which lastPath is not yet set.
    ASSERT_TRUE(SimulationFile::writeToURL(*record, path, QString(), &error))
        << error.toStdString();
    EXPECT_FALSE(QSettings().contains(QStringLiteral("lastPath")));
    QProcess lint;
    // A separate program judges whether the XML is well formed, so the writer is not tested by its
    // own reader. The tool has to be installed: if it cannot start, waitForFinished returns false
    // and the test fails.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // Now the path is passed as the third argument too. It is stored as a file URL and not as a
    // plain path.
    ASSERT_TRUE(SimulationFile::writeToURL(*record, path, path, &error));
    EXPECT_EQ(QSettings().value(QStringLiteral("lastPath")).toString(),
              QUrl::fromLocalFile(path).toString());

    // Text Mac OS Roman cannot hold fails the save, names the character, and leaves the old file.
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    // Closed so that it can be opened again after the failed save, since opening a QFile that is
    // already open fails.
    before.close();
    record->setValue(QStringLiteral("modelPath"), QStringLiteral("/模型.xml"));
    EXPECT_FALSE(SimulationFile::writeToURL(*record, path, path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("模"))) << error.toStdString();
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), oldBytes);
}

TEST(SimulationFile, FailedWriteReportsTheReason) {
    QString error;
    // The folder does not exist, so the failure comes from the file system and not from the
    // record, which is a valid new document.
    EXPECT_FALSE(SimulationFile::writeToURL(
        *newDocumentRecord(), QStringLiteral("/nonexistent-dir/x.sorvane"), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A value the file could not give back (a control character, which XML cannot hold; a start day
// past the year 9999 in UTC) fails the save with a message naming it, and the old file stays.
TEST(SimulationFile, AValueThatCannotReadBackFailsTheSaveAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.sorvane");
    ASSERT_TRUE(SimulationFile::writeToURL(*newDocumentRecord(), path, {}));
    // The file object lives inside the lambda, so it is closed before the saves below begin. A
    // failed open gives empty bytes, which the next assertion catches.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char* what;
        std::function<void(SettingsRecord&)> change;
        // Parts the message must hold: the value as the user would recognise it, with a control
        // character shown by its symbol, and the reason.
        QStringList mentions;
    };
    const std::vector<Case> cases{
        {"model path",
         [](SettingsRecord& r) { r.setValue("modelPath", QString("model\x01.xml")); },
         {"model␁.xml", "U+0001"}},
        {"escape in a cell",
         [](SettingsRecord& r) {
             r.setValue("outputs", RowList{Row{{"portPath", "/W/a"}, {"outputPath", "out\x1b"}}});
         },
         {"out␛", "U+001B"}},
        {"start day past 9999",
         [](SettingsRecord& r) {
             // 23:59:59 at 14 hours west of UTC is 13:59:59 UTC on 1 January 10000. The local year
             // is still 9999, so the limit has to be tested after the conversion.
             r.setValue("startDay", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59),
                                              Qt::OffsetFromUTC, -14 * 3600));
         },
         {"9999-12-31T23:59:59-14:00", "9999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so the bad value of one case cannot make the next one fail.
        auto record = newDocumentRecord();
        c.change(*record);
        QString error;
        EXPECT_FALSE(SimulationFile::writeToURL(*record, path, {}, &error));
        for (const QString& text : c.mentions)
            EXPECT_TRUE(error.contains(text)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // All cases save to the same path, so the bytes from the first save have to outlast every
        // failed one.
        EXPECT_EQ(file.readAll(), before);
    }
    // Tab, line feed and carriage return are ordinary text.
    auto record = newDocumentRecord();
    record->setValue("modelPath", QString("a\tb\nc\rd.xml"));
    EXPECT_TRUE(SimulationFile::fileBytes(*record));
}

// A start day whose UTC year leaves 1 to 9999 is not taken as a date when read.
TEST(SimulationFile, AStartDayOutsideTheWritableYearsIsNoDate) {
    // The offset moves this to 13:59:59 on 1 January 10000 in UTC, and the next one to 23:00 on
    // the day before year 1 begins.
    EXPECT_FALSE(dateFromText("9999-12-31 23:59:59 -1400").isValid());
    EXPECT_FALSE(dateFromText("0001-01-01 00:00:00 +0100").isValid());
    // 09:59:59 plus 14 hours is 23:59:59 UTC, the last second still taken. So it is the UTC time
    // and not the offset that decides.
    EXPECT_EQ(dateFromText("9999-12-31 09:59:59 -1400"),
              QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // The first moment of year 1 is taken as well, and is written with all four digits of the
    // year.
    EXPECT_EQ(dateText(dateFromText("0001-01-01 00:00:00 +0000")), "0001-01-01 00:00:00 +0000");
}
