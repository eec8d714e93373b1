/*
 * Checks, byte for byte, the XML that the writer puts on a stream. The constructor rewinds the
 * stream and writes the byte-order mark; the declaration and the elements follow through a buffer,
 * and Finish completes the output, returning false if an element is still open. Characters that
 * XML does not allow are dropped and reported through a log hook, which the fixture collects into
 * a list. The last test also has xmllint judge a large document and reads it back with the
 * project's own reader.
 */
#include "XmlTestSupport.h"

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "common/xml/SimpleXMLWriter.h"
#include "common/xml/SimpleXmlReader.h"
#include "common/xml/XmlLog.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QByteArray Bom = "\xEF\xBB\xBF";
const QByteArray Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class SimpleXMLWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        SetXmlWarningLog([this](const QString& text) { warnings << text; });
        // Opened for reading as well, since the last test parses the same buffer.
        buffer.open(QIODevice::ReadWrite);
    }
    void TearDown() override { SetXmlWarningLog({}); }

    // Everything after the byte-order mark and the declaration.
    QByteArray Body() const { return buffer.data().mid(Bom.size() + Decl.size()); }

    QBuffer buffer;
    QStringList warnings;
};

struct WriteCase {
    const char* label;
    std::function<void(TSimpleXMLWriter&)> write;
    const char* expected;
};

TEST_F(SimpleXMLWriterTest, ByteExactOutput)
{
    // Text and attribute values follow different rules. Text keeps tabs, line ends and non-ASCII
    // characters as raw UTF-8, while an attribute gets character references for them, because an
    // XML parser turns a literal tab or line end in an attribute into a blank. Empty text leaves
    // the short form <a/>, but AddTextElement with an empty string writes <u></u>.
    const WriteCase cases[] = {
        {"empty element", [](TSimpleXMLWriter& w) { w.StartElement("a"); w.EndElement(); }, "<a/>"},
        {"text", [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddText("x"); w.EndElement(); }, "<a>x</a>"},
        {"empty text", [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddText(""); w.EndElement(); }, "<a/>"},
        {"content escaping",
         [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddText("a<b & c>"); w.EndElement(); },
         "<a>a&lt;b &amp; c&gt;</a>"},
        {"attribute escaping",
         [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddAttribute("v", "a<b & c>"); w.AddAttribute("q", "\"'\""); w.EndElement(); },
         "<a v=\"a&lt;b &amp; c&gt;\" q=\"&quot;&apos;&quot;\"/>"},
        {"non-ASCII in an attribute and in text",
         [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddAttribute("v", QStringLiteral(u"é€")); w.AddText(QStringLiteral(u"é€")); w.EndElement(); },
         "<a v=\"&#xE9;&#x20AC;\">\xC3\xA9\xE2\x82\xAC</a>"},
        {"TAB, LF and CR",
         [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddAttribute("v", "1\t2\n3\r4"); w.AddText("1\t2\n3\r4"); w.EndElement(); },
         "<a v=\"1&#x09;2&#x0A;3&#x0D;4\">1\t2\n3\r4</a>"},
        {"outside the basic plane",
         [](TSimpleXMLWriter& w) { w.StartElement("a"); w.AddAttribute("v", QString::fromUcs4(U"x\U0001D11Ey")); w.AddText(QString::fromUcs4(U"\U0001D11E")); w.EndElement(); },
         "<a v=\"x&#x1D11E;y\">\xF0\x9D\x84\x9E</a>"},
        {"nesting and typed attributes",
         [](TSimpleXMLWriter& w) {
             w.StartElement("r");
             w.AddIntAttribute("i", -42);
             w.AddBoolAttribute("t", true);
             w.AddBoolAttribute("f", false);
             w.AddFloatAttribute("d", 1.5);
             // The exponent has a capital E and neither a plus sign nor padding: 1e20 is written
             // as 1E20 and 1e-5 as 1E-5.
             w.AddFloatAttribute("big", 1e20);
             w.AddFloatAttribute("small", 1e-5);
             w.AddEmptyElement("e");
             w.AddTextElement("t", "a&b");
             w.AddTextElement("u", "");
             w.AddAttributeElement("ae", "k", "<v>");
             w.AddIntAttributeElement("ie", "k", 7);
             w.AddBoolAttributeElement("be", "k", true);
             w.AddFloatAttributeElement("fe", "k", 0.1);
             // The largest 32-bit unsigned value, which would come out as -1 if it went through a
             // signed int.
             w.AddCardinalAttributeElement("ce", "k", 4294967295u);
             w.EndElement();
         },
         "<r i=\"-42\" t=\"1\" f=\"0\" d=\"1.5\" big=\"1E20\" small=\"1E-5\"><e/><t>a&amp;b</t><u></u>"
         "<ae k=\"&lt;v&gt;\"/><ie k=\"7\"/><be k=\"1\"/><fe k=\"0.1\"/><ce k=\"4294967295\"/></r>"},
        {"prefix",
         [](TSimpleXMLWriter& w) {
             w.StartElement("root");
             // The prefix applies to elements started from now on, not to their attributes: "val"
             // stays without one.
             w.SetPrefix("x14");
             w.StartElement("id");
             w.AddAttribute("val", "1");
             w.AddTextElement("t", "x");
             // The open element keeps the prefix it was started with, so its end tag is still
             // x14:id, and root closes without any.
             w.SetPrefix("");
             w.EndElement();
             w.EndElement();
         },
         "<root><x14:id val=\"1\"><x14:t>x</x14:t></x14:id></root>"},
    };
    for (const WriteCase& c : cases) {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        TSimpleXMLWriter w(&out, false);
        c.write(w);
        // The bytes are compared only after Finish, since until then part of the output may still
        // be in the writer's buffer.
        ASSERT_TRUE(w.Finish()) << c.label;
        EXPECT_EQ(out.data(), Bom + Decl + QByteArray(c.expected)) << c.label;
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SimpleXMLWriterTest, FloatsAlwaysUseThePoint)
{
    // The format settings are global, so the old ones are kept to be put back before the result is
    // compared.
    const TFormatSettings saved = GetGlobalFormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = u',';
    SetGlobalFormatSettings(comma);
    TSimpleXMLWriter w(&buffer, false);
    // No element needs to be open: the call writes a complete element, here the root itself.
    w.AddFloatAttributeElement("f", "v", 2.25);
    ASSERT_TRUE(w.Finish());
    SetGlobalFormatSettings(saved);
    EXPECT_EQ(Body(), QByteArray("<f v=\"2.25\"/>"));
}

TEST_F(SimpleXMLWriterTest, StandaloneDeclaration)
{
    TSimpleXMLWriter w(&buffer, true);
    w.AddEmptyElement("a");
    ASSERT_TRUE(w.Finish());
    EXPECT_EQ(buffer.data(), Bom + "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>");
}

TEST_F(SimpleXMLWriterTest, InvalidCharactersAreDroppedAndLogged)
{
    TSimpleXMLWriter w(&buffer, false);
    w.StartElement("a");
    // U+D800 is the first half of a surrogate pair, and the "z" after it is no second half, so it
    // is dropped on its own. It is joined in as a QChar because a string literal cannot spell it.
    w.AddAttribute("v", QStringLiteral(u"x\u0001\u001Fy") + QChar(0xD800) + QStringLiteral(u"z"));
    // The length is passed because the text starts with a null character, which would otherwise
    // end it at once.
    w.AddText(QString::fromUtf16(u"\u0000\u0008\u000B\u000C\u000E\u001F", 6));
    w.EndElement();
    ASSERT_TRUE(w.Finish());
    // The text is not empty, so the start tag is closed even though nothing of it remains.
    EXPECT_EQ(Body(), QByteArray("<a v=\"xyz\"></a>"));
    // One entry for each dropped character, in writing order and with its code in decimal; 31 is
    // listed twice because it was dropped from both the attribute and the text.
    EXPECT_EQ(warnings, (QStringList{"Invalid XML char: #1", "Invalid XML char: #31", "Invalid XML char: #55296",
                                     "Invalid XML char: #0", "Invalid XML char: #8", "Invalid XML char: #11",
                                     "Invalid XML char: #12", "Invalid XML char: #14", "Invalid XML char: #31"}));
}

TEST_F(SimpleXMLWriterTest, MisuseRaisesAndChangesNothing)
{
    TSimpleXMLWriter w(&buffer, false);
    // Gives the message of the exception raised by the call, or an empty string if there was none,
    // which then fails the comparison.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { w.AddAttribute("a", "1"); }), QStringLiteral("TSimpleXMLWriter.AddAttribute: FElementsStack.Count = 0"));
    EXPECT_EQ(message([&] { w.AddText("x"); }), QStringLiteral("TSimpleXMLWriter: FElementsStack.Count = 0"));
    EXPECT_EQ(message([&] { w.EndElement(); }), QStringLiteral("TSimpleXMLWriter: FElementsStack.Count = 0"));
    w.StartElement("a");
    w.AddText("x");
    // The text has already closed the start tag with ">", so an attribute comes too late although
    // the element is still open.
    EXPECT_EQ(message([&] { w.AddAttribute("b", "1"); }), QStringLiteral("TSimpleXMLWriter.AddAttribute: Elt.Closed"));
    w.EndElement();
    ASSERT_TRUE(w.Finish());
    // None of the four refused calls left anything in the output.
    EXPECT_EQ(Body(), QByteArray("<a>x</a>"));
}

TEST_F(SimpleXMLWriterTest, FinishWithAnOpenElementWritesNothing)
{
    {
        // The inner block destroys the writer before the buffer is checked, so the destructor must
        // not write the unfinished document either.
        TSimpleXMLWriter w(&buffer, false);
        w.StartElement("a");
        w.StartElement("b");
        w.EndElement();
        EXPECT_FALSE(w.Finish());
    }
    EXPECT_EQ(buffer.data(), Bom);
}

// A pair of surrogates written by two calls meets at the flush boundary.
TEST_F(SimpleXMLWriterTest, SurrogatePairSplitAcrossCallsAtAFlush)
{
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    TSimpleXMLWriter w(&buffer, false);
    w.StartElement("a");
    // The first half of the pair ends this call and the second half starts the next. The writer
    // has to join them, even across a flush, instead of dropping each as a lone half.
    w.AddText(QString(9000, u'x') + clef[0]);
    w.AddText(clef[1] + QStringLiteral("y"));
    w.EndElement();
    ASSERT_TRUE(w.Finish());
    EXPECT_EQ(Body(), "<a>" + QByteArray(9000, 'x') + "\xF0\x9D\x84\x9Ey</a>");
}

TEST_F(SimpleXMLWriterTest, RewindsTheStream)
{
    buffer.write("old content that is longer");
    TSimpleXMLWriter w(&buffer, false);
    // The buffer stood at 26 after the old text; 3 is the length of the byte-order mark, so
    // writing began again at the start.
    EXPECT_EQ(buffer.pos(), 3);
}

// A large document flushed in chunks, checked by xmllint and read back by
// our own reader, attribute values and texts equal to what was written.
TEST_F(SimpleXMLWriterTest, LargeDocumentIsWellFormedAndReadsBackEqual)
{
    QStringList values;
    // Holds each kind of character that is treated specially: markup signs, both quotes, blanks
    // and line ends, non-ASCII letters and a surrogate pair.
    const QString special = QString::fromUcs4(U"<&>\"' \t\n\r é€ \U0001D11E end");
    for (int i = 0; i < 3000; ++i) {
        QString v = QString::number(i) + special;
        // Shift a surrogate pair across every position of the flush boundary.
        v.prepend(QString(i % 7, u'a'));
        values << v;
    }
    {
        TSimpleXMLWriter w(&buffer, true);
        w.StartElement("doc");
        for (const QString& v : values) {
            w.StartElement("item");
            w.AddAttribute("v", v);
            // Text is written raw, and an XML parser reads a literal CR as a line feed, so it
            // would not come back equal. In the attribute it is written as &#x0D; and survives.
            w.AddText(QString(v).remove(u'\r'));
            w.EndElement();
        }
        w.EndElement();
        ASSERT_TRUE(w.Finish());
    }
    // Makes sure that the document is large enough for the test to mean something; a small one
    // might not be flushed until the end.
    ASSERT_GT(buffer.size(), 100000);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    // Closing the file brings all the bytes to disk before xmllint opens it.
    f.close();
    const ToolResult lint = RunTool("xmllint", {"--noout", path});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();

    // Declared outside the callback because a failed ASSERT inside only leaves the callback. The
    // check after Parse then shows that the callback ran and got through every item.
    int index = 0;
    TSimpleXmlReader reader([&](TSAXElement* root) {
        ASSERT_EQ(root->GetChildCount(), values.size());
        for (; index < root->GetChildCount(); ++index) {
            const TSAXElement* item = root->GetChild(index);
            ASSERT_EQ(item->GetAttr("v", ""), values[index]) << index;
            ASSERT_EQ(item->Text(), QString(values[index]).remove(u'\r')) << index;
        }
    });
    reader.Parse(&buffer);
    EXPECT_EQ(index, values.size());
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace
