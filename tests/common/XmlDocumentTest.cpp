/*
 * Checks the XML tree wrapper: reading elements, text and attributes, finding nodes by XPath, and
 * staying within bounds on hostile or broken input. Tests parse a literal text and then walk from
 * the root with the static helpers. A document that failed to parse tests as false, and the entity
 * tests accept that outcome as well as a harmless tree.
 */
#include "common/XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace sorvane;

TEST(XmlDocument, ReadsChildrenTextAndAttributes) {
    const auto doc = XmlDocument::parse("<a x='1' y=''><b>one</b><c/><b>t<i>w</i>o</b></a>");
    ASSERT_TRUE(doc);
    const auto bs = XmlDocument::childElements(doc.root(), QStringLiteral("b"));
    ASSERT_EQ(bs.size(), 2u);
    // Text is gathered from nested elements in document order: "t", "w" inside <i>, then "o".
    EXPECT_EQ(XmlDocument::text(bs[1]), QStringLiteral("two"));
    EXPECT_EQ(XmlDocument::text(XmlDocument::firstChildElement(doc.root(), QStringLiteral("c"))),
              QString());
    EXPECT_EQ(XmlDocument::attribute(doc.root(), QStringLiteral("x")), QStringLiteral("1"));
    // An attribute that is present but empty gives an empty, non-null string, while a missing one
    // gives a null string. Callers can tell them apart only by isNull().
    EXPECT_TRUE(XmlDocument::attribute(doc.root(), QStringLiteral("y")).isEmpty());
    EXPECT_FALSE(XmlDocument::attribute(doc.root(), QStringLiteral("y")).isNull());
    EXPECT_TRUE(XmlDocument::attribute(doc.root(), QStringLiteral("z")).isNull());
}

TEST(XmlDocument, NeverReadsAnExternalEntity) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(test::writeTestFile(secret, "TOPSECRET"));
    // The entity names a file that really exists and can be read, so the absence of its text is
    // not just a failed lookup.
    const QByteArray text = "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e SYSTEM 'file://" +
                            QFile::encodeName(secret) + "'>]><a>&e;</a>";
    const auto doc = XmlDocument::parse(text);
    if (doc) {
        EXPECT_FALSE(XmlDocument::text(doc.root()).contains(QStringLiteral("TOPSECRET")));
    }
}

TEST(XmlDocument, DoesNotExpandInternalEntityBombs) {
    QByteArray text = "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e0 'hahahahahahahahahahaha'>";
    // Each entity refers ten times to the one before, so &e9; stands for 10^9 copies of e0. The
    // limit of 1000 characters below is far under even a small part of that.
    for (int i = 1; i < 10; ++i)
        text += "<!ENTITY e" + QByteArray::number(i) + " '" +
                QByteArray("&e").append(QByteArray::number(i - 1)).append(';').repeated(10) + "'>";
    text += "]><a>&e9;</a>";
    const auto doc = XmlDocument::parse(text);
    if (doc) {
        EXPECT_LT(XmlDocument::text(doc.root()).size(), 1000);
    }
}

TEST(XmlDocument, FailsCleanlyOnBadInput) {
    QString error;
    EXPECT_FALSE(XmlDocument::parse(QByteArray(), &error));
    EXPECT_FALSE(XmlDocument::parse("<a><b></a>", &error));
    EXPECT_FALSE(error.isEmpty());
    // The length is given because the data begins with a zero byte, which would end a plain C
    // string at once.
    EXPECT_FALSE(XmlDocument::parse(QByteArray("\x00\x01\xff\xfe garbage", 12), &error));
    // Nesting far beyond the parser's depth limit is refused rather than recursed into.
    const QByteArray deep =
        QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
    EXPECT_FALSE(XmlDocument::parse(deep, &error));
}

TEST(XmlDocument, XPathFindsObjects) {
    const auto doc =
        XmlDocument::parse("<database><object id='1'/><x><object/></x><object id='2'/></database>");
    // The path must match level by level, so the <object> inside <x> is not counted.
    EXPECT_EQ(doc.query(QStringLiteral("database/object")).size(), 2u);
}
