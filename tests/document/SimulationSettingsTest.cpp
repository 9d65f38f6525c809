/*
 * Checks how a SimulationSettings fills a new document, which record keys count as edits, and when
 * it observes a record. The tests write straight into the shared record that theDictionary()
 * returns and count changeDone, so the count shows whether the document was listening to that key.
 * The later tests follow the record itself: set again, replaced, outliving its document, and kept
 * when a read fails.
 */
#include "document/SimulationSettings.h"

#include "document/SimulationFile.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

// Connects for a single write, so the count is that write's alone. The disconnect must come before
// the return, because the lambda holds a reference to the local counter.
int changesAfterSetting(SimulationSettings& settings, const QString& key, const QVariant& value) {
    int changes = 0;
    auto c = QObject::connect(&settings, &SimulationSettings::changeDone, [&] { ++changes; });
    settings.theDictionary()->setValue(key, value);
    QObject::disconnect(c);
    return changes;
}

} // namespace

TEST(SimulationSettings, NewDocumentHasExactlyTheFiveDefaults) {
    SimulationSettings settings;
    settings.setUpNewDocument();
    const auto record = settings.theDictionary();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->keys().size(), 5);
    EXPECT_EQ(record->value(QStringLiteral("startDay")).toDateTime(), referenceDate());
    EXPECT_EQ(record->text(QStringLiteral("stepsPerDay")), QStringLiteral("10"));
    EXPECT_EQ(record->text(QStringLiteral("dimensions")), QStringLiteral("{ 1, 1 }"));
    EXPECT_EQ(record->text(QStringLiteral("runLength")), QStringLiteral("100"));
    EXPECT_EQ(record->text(QStringLiteral("reportStep")), QStringLiteral("10"));
    for (const char* absent : {"modelPath", "GCD", "outputs", "initializations", "steppers"})
        EXPECT_FALSE(record->contains(QString::fromLatin1(absent))) << absent;
}

TEST(SimulationSettings, WhichKeysMarkTheDocumentEdited) {
    SimulationSettings fresh;
    fresh.setUpNewDocument();
    EXPECT_EQ(
        changesAfterSetting(fresh, QStringLiteral("startDay"), QDateTime::currentDateTimeUtc()), 0);
    EXPECT_EQ(changesAfterSetting(fresh, QStringLiteral("GCD"), QStringLiteral("1")), 0);
    EXPECT_EQ(changesAfterSetting(fresh, QStringLiteral("outputs"), RowList{}), 0);

    // Loaded from the new document's own bytes, so what sets the two apart is how they came about:
    // startDay counts as an edit here but not in the new one.
    SimulationSettings opened;
    const auto bytes = SimulationFile::fileBytes(*fresh.theDictionary());
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(opened.loadDataRepresentation(*bytes));
    EXPECT_EQ(
        changesAfterSetting(opened, QStringLiteral("startDay"), QDateTime::currentDateTimeUtc()),
        1);

    for (const char* key : {"modelPath", "stepsPerDay", "dimensions", "runLength", "reportStep"}) {
        EXPECT_EQ(changesAfterSetting(fresh, QString::fromLatin1(key), QStringLiteral("5")), 1)
            << key;
        EXPECT_EQ(changesAfterSetting(opened, QString::fromLatin1(key), QStringLiteral("5")), 1)
            << key;
    }
}

TEST(SimulationSettings, SameRecordKeepsObservationAndReplacedRecordIsSilent) {
    SimulationSettings settings;
    settings.setUpNewDocument();
    const auto original = settings.theDictionary();
    QSignalSpy replaced(&settings, &SimulationSettings::dictionaryReplaced);
    settings.setTheDictionary(original);
    EXPECT_EQ(replaced.count(), 0);
    // Exactly 1 is wanted: 0 would mean that setting the same record lost the observation, 2 that
    // it was registered twice.
    EXPECT_EQ(changesAfterSetting(settings, QStringLiteral("runLength"), QStringLiteral("7")), 1);

    settings.setTheDictionary(std::make_shared<SettingsRecord>());
    EXPECT_EQ(replaced.count(), 1);
    int changes = 0;
    QObject::connect(&settings, &SimulationSettings::changeDone, [&] { ++changes; });
    // The old record is still alive through `original`, so this write shows that the document has
    // let go of it.
    original->setValue(QStringLiteral("runLength"), QStringLiteral("8"));
    EXPECT_EQ(changes, 0);
}

TEST(SimulationSettings, RecordOutlivingItsDocumentNeverCallsBack) {
    SettingsRecordPtr record;
    {
        SimulationSettings settings;
        settings.setUpNewDocument();
        record = settings.theDictionary();
    }
    record->setValue(QStringLiteral("runLength"),
                     QStringLiteral("1")); // must not touch freed memory
    // The destroyed document must have taken its observation off the record.
    EXPECT_FALSE(record->isObserved(QStringLiteral("runLength")));
}

TEST(SimulationSettings, FailedReadInstallsNothing) {
    SimulationSettings settings;
    settings.setUpNewDocument();
    const auto before = settings.theDictionary();
    QString error;
    EXPECT_FALSE(settings.loadDataRepresentation("<Simulation><ModelPath/></Simulation>", &error));
    // Compares pointers: the very same record must stay, not an equal copy.
    EXPECT_EQ(settings.theDictionary(), before);
    EXPECT_TRUE(error.contains(QStringLiteral("Dimensions"))) << error.toStdString();
}
