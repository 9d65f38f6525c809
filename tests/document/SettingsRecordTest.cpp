/*
 * Checks a record of settings held by key, the functions that turn its values into numbers, pairs
 * and dates, and the class that ties observers to an owner's lifetime. Setting a value calls the
 * observers of that key with the key, the old value and the new one. RecordObservers registers
 * such callbacks on one record at a time and takes them off again when it is cleared, pointed at
 * another record or destroyed.
 */
#include "document/SettingsRecord.h"
#include "document/RecordObservers.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(SettingsRecord, AbsentIsNotEmpty) {
    SettingsRecord record;
    record.setValue(QStringLiteral("a"), QString(QLatin1String("")));
    EXPECT_TRUE(record.contains(QStringLiteral("a")));
    EXPECT_FALSE(record.contains(QStringLiteral("b")));
    // A missing key gives an invalid QVariant, which keeps it apart from a key that holds an empty
    // text.
    EXPECT_FALSE(record.value(QStringLiteral("b")).isValid());
    record.remove(QStringLiteral("a"));
    EXPECT_FALSE(record.contains(QStringLiteral("a")));
}

TEST(SettingsRecord, ObserversOfOneKeyHearOldAndNew) {
    SettingsRecord record;
    QList<std::tuple<QString, QVariant, QVariant>> heard;
    const auto id = record.addObserver(QStringLiteral("runLength"),
                                       [&](const QString& k, const QVariant& o, const QVariant& n) {
                                           heard.push_back({k, o, n});
                                       });
    record.setValue(QStringLiteral("runLength"), QStringLiteral("100"));
    record.setValue(QStringLiteral("reportStep"), QStringLiteral("5"));
    record.setValue(QStringLiteral("runLength"), QStringLiteral("200"));
    // Three values were set but two are heard, since reportStep has no observer.
    ASSERT_EQ(heard.size(), 2);
    // The key did not exist before the first change, so its old value is invalid and not an empty
    // text.
    EXPECT_FALSE(std::get<1>(heard[0]).isValid());
    EXPECT_EQ(std::get<2>(heard[0]).toString(), QStringLiteral("100"));
    EXPECT_EQ(std::get<1>(heard[1]).toString(), QStringLiteral("100"));
    EXPECT_EQ(std::get<2>(heard[1]).toString(), QStringLiteral("200"));
    record.removeObserver(id);
    record.setValue(QStringLiteral("runLength"), QStringLiteral("300"));
    EXPECT_EQ(heard.size(), 2);
}

TEST(SettingsRecord, NumbersAndPairs) {
    // The leading number is read and the unit after it ignored.
    EXPECT_FLOAT_EQ(recordNumber(QStringLiteral("2.5 days")), 2.5f);
    EXPECT_FLOAT_EQ(recordNumber(QVariant(3.5f)), 3.5f);
    EXPECT_EQ(recordNumber(QVariant()), 0.0f);
    // The text is the shortest for a float. Widened to double first, 0.1f would show as
    // 0.10000000149.
    EXPECT_EQ(recordText(QVariant(0.1f)), QStringLiteral("0.1"));
    EXPECT_EQ(pairText(1, 1), QStringLiteral("{ 1, 1 }"));
    EXPECT_EQ(pairFromText(QStringLiteral("{ 3, 4 }")), std::make_pair(3.0f, 4.0f));
    EXPECT_EQ(pairFromText(QStringLiteral("{2,5}")), std::make_pair(2.0f, 5.0f));
    // Text that is no pair gives zeros and no error, so a caller cannot tell it from "{ 0, 0 }".
    EXPECT_EQ(pairFromText(QStringLiteral("nonsense")), std::make_pair(0.0f, 0.0f));
}

TEST(SettingsRecord, DatesAreWrittenInUtcAndReadWithTheirOffset) {
    EXPECT_EQ(dateText(referenceDate()), QStringLiteral("2001-01-01 00:00:00 +0000"));
    // 02:00 at two hours east of UTC is midnight UTC, the reference date. In the same way 19:00 on
    // 31 December at five hours west is 24:00 UTC, the same moment.
    const QDateTime east = dateFromText(QStringLiteral("2001-01-01 02:00:00 +0200"));
    ASSERT_TRUE(east.isValid());
    EXPECT_EQ(east, referenceDate());
    EXPECT_EQ(dateFromText(QStringLiteral("2000-12-31 19:00:00 -0500")), referenceDate());
    EXPECT_FALSE(dateFromText(QStringLiteral("yesterday")).isValid());
    // The form is right but the day does not exist, and it is not rolled over into March.
    EXPECT_FALSE(dateFromText(QStringLiteral("2001-02-30 00:00:00 +0000")).isValid());
}

TEST(RecordObservers, RemoveTheirObserversWhenClearedSwitchedOrGone) {
    const auto first = std::make_shared<SettingsRecord>();
    const auto second = std::make_shared<SettingsRecord>();
    int heard = 0;
    const auto count = [&](const QString&, const QVariant&, const QVariant&) { ++heard; };
    {
        RecordObservers observers;
        observers.observe(first, QStringLiteral("a"), count);
        observers.observe(first, QStringLiteral("b"), count);
        first->setValue(QStringLiteral("a"), 1);
        first->setValue(QStringLiteral("b"), 2);
        EXPECT_EQ(heard, 2);

        // Observing another record lets the first one go.
        observers.observe(second, QStringLiteral("a"), count);
        EXPECT_FALSE(first->isObserved(QStringLiteral("a")));
        EXPECT_FALSE(first->isObserved(QStringLiteral("b")));
        first->setValue(QStringLiteral("a"), 3);
        second->setValue(QStringLiteral("a"), 4);
        // Of the last two changes only the one to the second record is counted, which takes the
        // count from 2 to 3.
        EXPECT_EQ(heard, 3);

        observers.clear();
        EXPECT_FALSE(second->isObserved(QStringLiteral("a")));
        // Observing works again after clear, and this observer is left in place for the destructor
        // to remove.
        observers.observe(second, QStringLiteral("b"), count);
    }
    // Gone with its owner.
    EXPECT_FALSE(second->isObserved(QStringLiteral("b")));

    // A record that goes first is left alone.
    auto shortLived = std::make_shared<SettingsRecord>();
    RecordObservers observers;
    observers.observe(shortLived, QStringLiteral("a"), count);
    // Drops the test's own reference while an observer is still registered, so clear below has to
    // cope with a record that may be gone.
    shortLived.reset();
    observers.clear();
    // A null record is accepted. There is nothing to compare afterwards: the test passes by
    // getting to its end.
    observers.observe(nullptr, QStringLiteral("a"), count);
}
