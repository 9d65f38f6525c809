/*
 * Checks that Mac Roman text converts to Unicode and back without loss, and that a character
 * outside the set is refused with its place.
 */
#include "common/MacRoman.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(MacRoman, RoundTripsEveryByte) {
    QByteArray all;
    // The counter is an int because a char could not count past 255 to end the loop.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = decodeMacRoman(all);
    ASSERT_EQ(text.size(), 256);
    const auto back = encodeMacRoman(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(MacRoman, KnownCharacters) {
    EXPECT_EQ(decodeMacRoman(QByteArray("\x8e")), QString(QChar(0x00e9))); // é
    EXPECT_EQ(decodeMacRoman(QByteArray("\xa5")), QString(QChar(0x2022))); // •
    EXPECT_EQ(decodeMacRoman(QByteArray("\xb5")), QString(QChar(0x00b5))); // µ
    EXPECT_EQ(*encodeMacRoman(QStringLiteral("caf\u00e9")), QByteArray("caf\x8e"));
}

TEST(MacRoman, RefusesWhatItCannotHoldAndNamesIt) {
    MacRomanEncodeError error{};
    EXPECT_FALSE(encodeMacRoman(QStringLiteral("ab\u4e2dc"), &error));
    EXPECT_EQ(error.character, QChar(0x4e2d));
    // Positions count from 0, so the third character is at 2.
    EXPECT_EQ(error.position, 2);
}
