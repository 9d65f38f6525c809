// The settings' one reading of a number text, and the hints the rules give beside their problems.

#include "document/SettingNumber.h"
#include "document/SettingsCheck.h"
#include "document/SettingsRecord.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::test {
namespace {

using Kind = SettingNumber::Kind;

// The kind tells the rules whether to accept, hint or refuse, and the value is 0 wherever no
// number was read.
TEST(SettingNumber, ATextIsANumberANumberWithTextOrNoNumberAtAll) {
    struct Case {
        const char* text;
        Kind kind;
        float value;
    };
    // Hexadecimal is refused when a digit follows the x, but "0x" alone is the number 0 followed
    // by the text "x". A comma is no decimal point: "2,5" is 2 with text after it.
    const Case cases[] = {
        {"", Kind::Empty, 0},
        {" \t ", Kind::Empty, 0},
        {"24", Kind::Number, 24},
        {"  24 ", Kind::Number, 24},
        {"-0", Kind::Number, -0.0f},
        {"1e-3", Kind::Number, 1e-3f},
        {".5", Kind::Number, 0.5f},
        {"abc", Kind::NotANumber, 0},
        {"nan", Kind::NotANumber, 0},
        {"NaN", Kind::NotANumber, 0},
        {"inf", Kind::NotANumber, 0},
        {"-infinity", Kind::NotANumber, 0},
        {"0x10", Kind::NotANumber, 0},
        {"+0X1f", Kind::NotANumber, 0},
        {"e5", Kind::NotANumber, 0},
        {"30 days", Kind::NumberWithText, 30},
        {"3x", Kind::NumberWithText, 3},
        {"0x", Kind::NumberWithText, 0},
        {"10x10", Kind::NumberWithText, 10},
        {"2,5", Kind::NumberWithText, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SettingNumber number = readSettingNumber(QVariant(QString::fromLatin1(c.text)));
        EXPECT_EQ(number.kind, c.kind);
        EXPECT_EQ(number.value, c.value);
        // Needed for "-0", which the comparison above cannot tell from 0.
        EXPECT_EQ(std::signbit(number.value), std::signbit(c.value));
        // The text is kept as typed, spaces included, although the number is read without them.
        EXPECT_EQ(number.text, QString::fromLatin1(c.text));
    }
    // A number held as a number is one; beyond single precision it is infinite, for the rules to
    // refuse as such.
    EXPECT_EQ(readSettingNumber(QVariant(2.5f)).kind, Kind::Number);
    EXPECT_EQ(readSettingNumber(QVariant()).kind, Kind::Empty);
    const SettingNumber huge = readSettingNumber(QVariant(QStringLiteral("1e39")));
    EXPECT_EQ(huge.kind, Kind::Number);
    EXPECT_TRUE(std::isinf(huge.value));
}

// Settings that give neither a problem nor a hint, as the first case below confirms. At 10 steps a
// day for 30 days the run has 300 steps, well over the report step of 10. Cases change single keys
// of this map.
QVariantMap sound() {
    return {{"modelPath", "m.xml"},  {"startDay", referenceDate()},  {"stepsPerDay", "10"},
            {"runLength", "30"},     {"reportStep", "10"},           {"dimensions", "{ 2, 3 }"},
            {"steppers", RowList{}}, {"initializations", RowList{}}, {"outputs", RowList{}}};
}

// Keeps the order of the problems, so comparing the result also checks the order in which hints
// are given.
std::vector<QString> messages(const std::vector<SettingProblem>& problems) {
    std::vector<QString> texts;
    for (const SettingProblem& problem : problems)
        texts.push_back(problem.message);
    return texts;
}

TEST(SettingsRules, HintsSayWhatIsTakenWithoutRefusingIt) {
    struct Case {
        const char* what;
        QVariantMap changes;
        std::vector<QString> hints;
    };
    const Row initialization{
        {"portPath", "/W/x"}, {"coordinates", "{ 1 cell, 2 }"}, {"value", "7 kg"}};
    // A run length of 0 counts as 1 day, which at 10 steps a day is 10 steps. The report step of
    // 10 from the sound settings still fits and gives no second hint, while 11 is longer than the
    // run. In the coordinates only "1 cell" gets a hint, as the 2 beside it is a plain number.
    const Case cases[] = {
        {"sound settings", {}, {}},
        {"run length with a unit",
         {{"runLength", "30 days"}},
         {"Run length “30 days” is read as 30."}},
        {"run length 0", {{"runLength", "0"}}, {"A run length of 0 runs 1 day."}},
        {"run length 0 and a long report step",
         {{"runLength", "0"}, {"reportStep", "11"}},
         {"A run length of 0 runs 1 day.",
          "Report step (11 steps) is longer than the run (10 steps): the run reports no rows."}},
        {"initialization cells with text",
         {{"initializations", RowList{initialization}}},
         {"The x coordinate of initialization 1 (/W/x) “1 cell” is read as 1.",
          "The Value of initialization 1 (/W/x) “7 kg” is read as 7."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a new copy for each case, so changes do not add up over the table.
        QVariantMap settings = sound();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            settings[it.key()] = it.value();
        const SettingsReading reading = SettingsReading::of(settings);
        // A hint must not come with a problem. The call to front() is evaluated only when the
        // check fails, and then the list has at least one entry.
        EXPECT_TRUE(checkSettings(reading).empty())
            << messages(checkSettings(reading)).front().toStdString();
        EXPECT_EQ(messages(settingHints(reading)), c.hints);
    }
}

TEST(SettingsRules, FileNamesWithinTheSystemsLimits) {
    const QString what = QStringLiteral("The file");
    EXPECT_FALSE(fileNameProblem(QString(255, 'a'), what));
    // The limit of 255 holds for each name between slashes, not for the whole path, which is 262
    // bytes here.
    EXPECT_FALSE(fileNameProblem("/tmp/" + QString(255, 'a') + "/b", what));
    EXPECT_EQ(fileNameProblem(QString(256, 'a'), what),
              "The file holds a name of 256 bytes; the system takes names of at most 255.");
    // Counted in the bytes the file system is given: 128 × "ü" is 256 bytes.
    EXPECT_TRUE(fileNameProblem(QString(128, QChar(0xfc)), what));
    // Each round adds 7 bytes, so the loop stops at exactly 4200 after 600 rounds. The names are 6
    // bytes long, which leaves the length of the path as the only thing to report.
    QString deep;
    while (deep.size() < 4200)
        deep += QStringLiteral("/folder");
    EXPECT_EQ(fileNameProblem(deep, what),
              "The file is 4200 bytes long; the system takes paths of at most 4095.");
}

} // namespace
} // namespace sorvane::test
