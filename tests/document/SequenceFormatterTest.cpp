/*
 * Checks how the text of a numeric cell becomes a float, and how a value becomes text for showing
 * and for editing. getObjectValue either takes the text, writes the float and returns true, or
 * returns false with a message and leaves the float as it was. Both of its output pointers may be
 * null, which turns it into a plain check. The tables at the end cover the limits of single
 * precision, unusual spaces and characters, and the exact wording of refusals.
 */
#include "document/SequenceFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace sorvane;

TEST(SequenceFormatter, AcceptsOneNumber) {
    struct Case {
        QString text;
        float value;
    };
    for (const Case& c :
         {Case{QStringLiteral("2.5"), 2.5f}, Case{QStringLiteral(" 2.5 "), 2.5f},
          Case{QStringLiteral("-1e3"), -1000.0f}, Case{QStringLiteral("\n7\n"), 7.0f}}) {
        // No case expects 0, so a call that returned true without writing the value would be
        // caught.
        float value = 0;
        QString error;
        EXPECT_TRUE(SequenceFormatter::getObjectValue(&value, c.text, &error))
            << c.text.toStdString();
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(error.isEmpty());
    }
    // With both pointers null the text is still judged, here as a number and at the end of the
    // next test as none.
    EXPECT_TRUE(SequenceFormatter::getObjectValue(nullptr, QStringLiteral("3"), nullptr));
}

TEST(SequenceFormatter, RefusesAnythingElse) {
    for (const QString& text :
         {QStringLiteral("2.5x"), QStringLiteral("1, 1"), QString(), QStringLiteral("  ")}) {
        // 42 is in none of the texts, so finding it afterwards shows that a refusal wrote nothing.
        float value = 42;
        QString error;
        EXPECT_FALSE(SequenceFormatter::getObjectValue(&value, text, &error)) << text.toStdString();
        // Blank text gets a request for a number, other text is quoted back. A list such as "1, 1"
        // is refused whole and not read as its first number.
        EXPECT_EQ(error, text.trimmed().isEmpty()
                             ? QStringLiteral("A number is needed here, such as 2.5 or 1e-3.")
                             : QString::fromUtf8("“%1” is not a number.").arg(text));
        EXPECT_EQ(value, 42);
    }
    EXPECT_FALSE(SequenceFormatter::getObjectValue(nullptr, QStringLiteral("x"), nullptr));
}

// The order shows in the results: "{ 0, 0 }" keeps its inner spaces because they are not at the
// ends when the trimming is done. Spaces and tabs are trimmed but line feeds are not, so "\n5\n"
// stays as it is.
TEST(SequenceFormatter, EditingTextDropsBracesAfterTrimming) {
    struct Case {
        QString in, out;
    };
    for (const Case& c :
         {Case{QStringLiteral("{ 0, 0 }"), QStringLiteral(" 0, 0 ")},
          Case{QStringLiteral("  {7}  "), QStringLiteral("7")},
          Case{QStringLiteral("\t12 "), QStringLiteral("12")},
          Case{QStringLiteral("\n5\n"), QStringLiteral("\n5\n")}, Case{QString(), QString()},
          Case{QStringLiteral("   "), QString()}, Case{QStringLiteral("{"), QString()},
          Case{QStringLiteral(" } "), QString()}}) {
        EXPECT_EQ(SequenceFormatter::editingStringForObjectValue(c.in), c.out)
            << c.in.toStdString();
    }
}

TEST(SequenceFormatter, ShowsValuesUnchanged) {
    EXPECT_EQ(SequenceFormatter::stringForObjectValue(QStringLiteral("{ 1, 1 }")),
              QStringLiteral("{ 1, 1 }"));
    EXPECT_EQ(SequenceFormatter::stringForObjectValue(QVariant(2.5f)), QStringLiteral("2.5"));
}

// Texts a user may type or paste into a numeric cell: what is kept, or that it is refused with
// the formatter's message.
TEST(SequenceFormatter, BadAndOddTextsTable) {
    struct Case {
        const char* what;
        QString text;
        std::optional<float> kept; // nothing: refused
    };
    // -0.0f equals 0.0f under ==, so the sign has to be compared separately with signbit below.
    const float negativeZero = -0.0f;
    // The integer in range is the largest float written out, and the one out of range has one more
    // zero, ten times as much. Too small is no error: 1e-50 is taken as 0.
    const Case cases[] = {
        {"beyond single precision", "1e39", std::nullopt},
        {"beyond double precision", "1e400", std::nullopt},
        {"negative beyond", "-1e39", std::nullopt},
        {"NaN text", "NaN", std::nullopt},
        {"inf text", "inf", std::nullopt},
        {"control character", QString("1\x01"), std::nullopt},
        {"escape before",
         QString("\x1b"
                 "1"),
         std::nullopt},
        {"typographic minus", QString::fromUtf8("\u22120"), std::nullopt},
        {"negative zero", "-0", negativeZero},
        {"leading no-break space", QString::fromUtf8("\u00a05"), 5.0f},
        {"trailing no-break space", QString::fromUtf8("5\u00a0"), 5.0f},
        {"em spaces around", QString::fromUtf8("\u20035\u2003"), 5.0f},
        {"huge integer in range", "340282346638528859811704183484516925440", 3.4028235e38f},
        {"huge integer out of range", "3402823466385288598117041834845169254400", std::nullopt},
        {"underflow", "1e-50", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float value = 42;
        QString error;
        const bool taken = SequenceFormatter::getObjectValue(&value, c.text, &error);
        // Stops the case on a mismatch, so c.kept holds a value wherever it is dereferenced below.
        ASSERT_EQ(taken, c.kept.has_value());
        if (taken) {
            EXPECT_EQ(value, *c.kept);
            EXPECT_EQ(std::signbit(value), std::signbit(*c.kept));
        } else {
            EXPECT_EQ(value, 42);
            // Out of range is said as such, naming the limit; anything else is not a number.
            const bool range = QString::fromLatin1(c.what).contains("beyond") ||
                               QString::fromLatin1(c.what).contains("out of range");
            // The expected message is chosen from the case's name. A new case that is refused for
            // its size needs "beyond" or "out of range" in its name, or this check fails.
            EXPECT_EQ(error.contains(QStringLiteral("is too large")), range) << error.toStdString();
            EXPECT_EQ(error.contains(QStringLiteral("is not a number")), !range)
                << error.toStdString();
        }
    }
}

TEST(SequenceFormatter, RefusalsAreInTheUsersWords) {
    // Whole messages are compared here, not parts. The control character U+0001 is shown by its
    // visible symbol, so the user can see what is wrong with a text that looks like "2".
    const std::pair<QString, QString> cases[] = {
        {"abc", "“abc” is not a number."},
        {"  ", "A number is needed here, such as 2.5 or 1e-3."},
        {"1e400", "“1e400” is too large: the largest number allowed is 3.4028235e+38."},
        {"-1e39",
         "“-1e39” is too large a negative number: the smallest allowed is -3.4028235e+38."},
        {QString("2\x01"), "“2␁” is not a number."},
    };
    for (const auto& [text, said] : cases) {
        QString error;
        EXPECT_FALSE(SequenceFormatter::getObjectValue(nullptr, text, &error));
        EXPECT_EQ(error, said) << text.toStdString();
    }
}
