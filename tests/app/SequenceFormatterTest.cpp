/*
 * Checks the conversions between a float and the text shown or typed for it. Parsing takes exactly
 * one number, with white space allowed around it, and refuses everything else tried here; editing
 * text loses its outer braces; display text is the value as it stands. The functions are called
 * without an object, so the tests share no state and can run in any order.
 */
#include "app/SequenceFormatter.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(SequenceFormatter, AcceptsOneNumber) {
    struct Case {
        QString text;
        float value;
    };
    for (const Case& c :
         {Case{QStringLiteral("2.5"), 2.5f}, Case{QStringLiteral(" 2.5 "), 2.5f},
          Case{QStringLiteral("-1e3"), -1000.0f}, Case{QStringLiteral("\n7\n"), 7.0f}}) {
        float value = 0;
        QString error;
        EXPECT_TRUE(SequenceFormatter::getObjectValue(&value, c.text, &error))
            << c.text.toStdString();
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(error.isEmpty());
    }
    // Both the result and the error pointer may be null, for a caller who just wants to know
    // whether the text is a number.
    EXPECT_TRUE(SequenceFormatter::getObjectValue(nullptr, QStringLiteral("3"), nullptr));
}

TEST(SequenceFormatter, RefusesAnythingElse) {
    for (const QString& text :
         {QStringLiteral("2.5x"), QStringLiteral("1, 1"), QString(), QStringLiteral("  ")}) {
        // A refused text must leave the caller's value as it was, so it starts at 42, which none
        // of the texts could yield.
        float value = 42;
        QString error;
        EXPECT_FALSE(SequenceFormatter::getObjectValue(&value, text, &error)) << text.toStdString();
        EXPECT_EQ(error, QStringLiteral("Couldn't convert  to float"));
        EXPECT_EQ(value, 42);
    }
    EXPECT_FALSE(SequenceFormatter::getObjectValue(nullptr, QStringLiteral("x"), nullptr));
}

TEST(SequenceFormatter, EditingTextDropsBracesAfterTrimming) {
    struct Case {
        QString in, out;
    };
    // Trimming comes first and is not repeated: "  {7}  " becomes "{7}" and then "7", while the
    // spaces inside "{ 0, 0 }" survive. Line feeds are not trimmed, so "\n5\n" comes back whole,
    // and a lone brace leaves an empty string.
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
