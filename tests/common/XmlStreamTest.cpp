/*
 * Checks the streaming XML reader, which reports a file to a handler piece by piece instead of
 * building a tree. A recorder turns the callbacks into lines of text that can be compared with an
 * expected list. The outcome tells three cases apart: the file was read, it needs a full document
 * tree, or it cannot be read at all.
 */
#include "common/XmlStream.h"

#include "support/TestFiles.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sorvane;

namespace {

// Every event as one line: "<name ns attr=value ...>", "</>", "text|" (a new node) or "text+".
class Recorder : public XmlStreamHandler {
public:
    void startElement(std::string_view name, bool inNoNamespace,
                      std::span<const Attribute> attributes) override {
        // " ns" marks an element that is in some namespace; one without a namespace gets no mark.
        QString line = QLatin1Char('<') + text(name) + (inNoNamespace ? "" : " ns");
        for (const Attribute& a : attributes)
            line += QLatin1Char(' ') + text(a.name) + QLatin1Char('=') + text(a.value);
        events << line + QLatin1Char('>');
    }
    void endElement() override { events << QStringLiteral("</>"); }
    void text(std::string_view utf8, bool startsNode) override {
        // "|" opens a new text node and "+" continues the current one, so the joins between pieces
        // stay visible.
        events << text(utf8) + (startsNode ? "|" : "+");
    }

    QStringList events;

private:
    static QString text(std::string_view utf8) {
        // The size is passed along because a string_view need not end with a zero byte.
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
};

struct Streamed {
    XmlStreamOutcome outcome;
    QStringList events;
    QString error;
};

Streamed stream(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(test::writeTestFile(path, bytes));
    Recorder recorder;
    Streamed result;
    result.outcome = streamXmlFile(path, recorder, &result.error);
    result.events = recorder.events;
    return result;
}

} // namespace

// Names as a document tree gives them, values with their references resolved, and text pieces
// marked where the tree would start a new text node.
TEST(XmlStream, HandsOverWhatTheDocumentTreeWouldHold) {
    const Streamed s =
        stream("<?xml version='1.0'?><!--c--><a xmlns:x='urn:x' v='p&amp;q&lt;&#65;'>"
               "<x:b x:k='1' p:k='2'/><p:c/><d xmlns='urn:d'/>t&amp;u<!--c-->v"
               "<![CDATA[w]]><![CDATA[]]>y</a>");
    ASSERT_EQ(s.outcome, XmlStreamOutcome::Read) << s.error.toStdString();
    // A prefix with a declaration is removed, so x:b becomes "b ns", while the undeclared p: stays
    // part of the name. Namespace declarations are not listed as attributes. "t&amp;u" arrives as
    // three pieces of one node; the comment and the CDATA section start new ones, and the empty
    // CDATA section shows up as an empty continuing piece.
    const QStringList expected{
        "<a v=p&q<A>", "<b ns k=1 p:k=2>",
        "</>",         "<p:c>",
        "</>",         "<d ns>",
        "</>",         "t|",
        "&+",          "u+",
        "v|",          "w|",
        "+",           "y|",
        "</>",
    };
    EXPECT_EQ(s.events, expected);
}

TEST(XmlStream, HandsBackWhatOnlyADocumentTreeResolves) {
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"internal subset", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"},
        {"doctype alone", "<!DOCTYPE a><a/>"},
        {"outside DTD", "<!DOCTYPE a SYSTEM 'a.dtd'><a/>"},
        {"long text", "<a>" + QByteArray(1200000, 'x') + "</a>"},
    };
    // Any document type declaration is enough, even one without entities, and so is a single text
    // of 1,200,000 characters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(stream(c.bytes).outcome, XmlStreamOutcome::NeedsDocument);
    }
    // Long texts in pieces that a document tree would keep apart are no reason.
    const QByteArray pieces = "<a>" + (QByteArray(600000, 'x') + "<!---->").repeated(3) + "</a>";
    // The three texts add up to 1,800,000 characters, more than the single text handed back above,
    // yet each has just 600,000. The length limit therefore applies to one text node and not to
    // the file.
    EXPECT_EQ(stream(pieces).outcome, XmlStreamOutcome::Read);
}

TEST(XmlStream, RefusesWhatIsNotAWellFormedFile) {
    // Covers an empty file, mismatched tags, an undeclared entity, binary data, a byte that is not
    // valid UTF-8, and 300 nested elements, which is too deep.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("<a><b></a>"), QByteArray("<a>&undeclared;</a>"),
          QByteArray("\x00\x01\xff\xfe garbage", 12), QByteArray("<a>\xff</a>"),
          QByteArray("<a>") + QByteArray("<b>").repeated(300) + QByteArray("</b>").repeated(300) +
              "</a>"}) {
        SCOPED_TRACE(bytes.left(20).toStdString());
        const Streamed s = stream(bytes);
        EXPECT_EQ(s.outcome, XmlStreamOutcome::Unreadable);
        EXPECT_FALSE(s.error.isEmpty());
    }
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString& path : {dir.path(), dir.filePath("missing.xml"), fifo}) {
        SCOPED_TRACE(path.toStdString());
        Recorder recorder;
        QString error;
        EXPECT_EQ(streamXmlFile(path, recorder, &error), XmlStreamOutcome::Unreadable);
        EXPECT_FALSE(error.isEmpty());
        // These paths must fail before the handler hears anything.
        EXPECT_TRUE(recorder.events.isEmpty());
    }
}
