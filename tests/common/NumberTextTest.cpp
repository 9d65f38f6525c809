/*
 * Checks the conversions between text and numbers: reading a float at the start of a text, reading
 * a text that must be one number, writing a float as text, and putting a count before its noun. A
 * table drives the leading-number scanner through its UTF-8 entry point and, where a number is
 * expected, through the UTF-16 one as well. The remaining tests call the functions directly and
 * share no state.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <limits>

using namespace sorvane;

namespace {

struct ScanCase {
    const char* text;
    bool found;
    float value;
    // Characters used from the start of the text, leading space included: "  2.5" gives 2 + 3 = 5.
    // Not compared when `found` is false.
    std::size_t length;
};

class ScanFloat : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanFloat, ReadsTheLeadingNumber) {
    const ScanCase& c = GetParam();
    const auto scanned = scanFloat(std::string_view(c.text));
    ASSERT_EQ(scanned.has_value(), c.found) << c.text;
    if (!c.found)
        return;
    // EXPECT_FLOAT_EQ counts the largest finite float as almost equal to infinity, so an overflow
    // needs the exact comparison.
    if (std::isinf(c.value))
        EXPECT_EQ(scanned->value, c.value) << c.text;
    else
        EXPECT_FLOAT_EQ(scanned->value, c.value) << c.text;
    EXPECT_EQ(scanned->length, c.length) << c.text;
    // The same text through the UTF-16 entry point gives the same result.
    const auto wide = scanFloat(QStringView(QString::fromLatin1(c.text)));
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->length, c.length);
}

const float inf = std::numeric_limits<float>::infinity();

// An exponent without digits is not part of the number, so "1e+" reads as 1 with length 1.
// Out-of-range values still count as found: 1e39 exceeds the float maximum of about 3.4e38 and
// gives infinity, while 1e-60 gives zero, both with their full length.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanFloat,
    ::testing::Values(ScanCase{"2.5", true, 2.5f, 3}, ScanCase{"  2.5", true, 2.5f, 5},
                      ScanCase{"\n\t7", true, 7.0f, 3}, ScanCase{"-1e3", true, -1000.0f, 4},
                      ScanCase{"+4", true, 4.0f, 2}, ScanCase{".5", true, 0.5f, 2},
                      ScanCase{"5.", true, 5.0f, 2}, ScanCase{"-2.5}", true, -2.5f, 4},
                      ScanCase{"1e", true, 1.0f, 1}, ScanCase{"1e+", true, 1.0f, 1},
                      ScanCase{"3E-2x", true, 0.03f, 4}, ScanCase{"2.5x", true, 2.5f, 3},
                      ScanCase{"1e39", true, inf, 4}, ScanCase{"-1e39", true, -inf, 5},
                      ScanCase{"1e-60", true, 0.0f, 5}, ScanCase{"0.1", true, 0.1f, 3},
                      ScanCase{"", false, 0, 0}, ScanCase{"   ", false, 0, 0},
                      ScanCase{"abc", false, 0, 0}, ScanCase{"-", false, 0, 0},
                      ScanCase{".", false, 0, 0}, ScanCase{"+.e5", false, 0, 0},
                      ScanCase{"inf", false, 0, 0}, ScanCase{"nan", false, 0, 0},
                      ScanCase{"1,5", true, 1.0f, 1}));

// Zero is also the answer for "no number", so a caller that must tell the two apart needs
// scanFloat's `found` distinction.
TEST(FloatValue, GivesZeroWithoutANumber) {
    EXPECT_EQ(floatValue(QStringView(u"")), 0.0f);
    EXPECT_EQ(floatValue(QStringView(u"x12")), 0.0f);
    EXPECT_FLOAT_EQ(floatValue(QStringView(u" 0.25 days")), 0.25f);
    EXPECT_FLOAT_EQ(floatValue(std::string_view("100")), 100.0f);
    // A non-ASCII character ends the number like any other.
    EXPECT_FLOAT_EQ(floatValue(QStringView(u"12\u00b0C")), 12.0f);
}

TEST(ParseWholeFloat, AcceptsOnlyOneNumberWithSpaceAround) {
    EXPECT_EQ(parseWholeFloat(u" 2.5 \n"), 2.5f);
    EXPECT_FALSE(parseWholeFloat(u"2.5x"));
    EXPECT_FALSE(parseWholeFloat(u"1, 1"));
    EXPECT_FALSE(parseWholeFloat(u""));
}

TEST(FloatText, ReadsBackExactly) {
    // Compared with EXPECT_EQ, not within a tolerance: the text must carry enough digits to give
    // back the same float, even for 1/3 or the largest finite value.
    for (float v : {0.1f, 1.0f / 3.0f, -2.5e-7f, 3.4028235e38f, 0.0f, 123456.789f}) {
        const QString text = floatText(v);
        EXPECT_EQ(floatValue(text), v) << text.toStdString();
    }
    // The round trip alone would also accept padded text such as "10.0000000"; these two lines
    // demand the short form.
    EXPECT_EQ(floatText(10.0f), QStringLiteral("10"));
    EXPECT_EQ(floatText(2.5f), QStringLiteral("2.5"));
}

} // namespace

TEST(ParseWholeFloat, TrimsUnicodeSpaceAlikeAtBothEnds) {
    for (const char16_t* text : {u"\u00a07", u"7\u00a0", u"\u2003 7 \u2003", u"\n\u00a07"})
        EXPECT_EQ(parseWholeFloat(text), 7.0f);
    EXPECT_FALSE(parseWholeFloat(u"\u00a0"));
    EXPECT_FALSE(parseWholeFloat(u"7\u00a0x"));
}

TEST(NumberText, CountsTakeTheRightNumberOfTheirNoun) {
    // The singular goes with 1 alone, so zero takes the plural, and thousands are grouped with
    // commas.
    const std::tuple<unsigned long long, const char*> cases[] = {{0, "0 rows"},
                                                                 {1, "1 row"},
                                                                 {2, "2 rows"},
                                                                 {1440, "1,440 rows"},
                                                                 {1000000, "1,000,000 rows"}};
    for (const auto& [count, said] : cases)
        EXPECT_EQ(sorvane::countedText(count, QStringLiteral("row"), QStringLiteral("rows")),
                  QString::fromLatin1(said));
}
