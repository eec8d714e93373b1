/*
 * Pins how the XML helpers turn document text into typed values, and how documents are written and
 * loaded again. The XmlReaders tests share one item document, parsed afresh for each test, and
 * look its children up by name to compare the value, the default or the exception. The later tests
 * build or load their own documents, and several pass the saved text back to the loader so that
 * both directions must agree. One test also runs the xmllint program, and another writes a
 * temporary file.
 */
#include "hxclient/xml/HxXmlUtils.h"

#include "common/text/XmlDateTime.h"
#include "common/xml/XmlException.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace {

// Decodes the literal as UTF-8 and lets the loader's exceptions through, which the malformed-input
// test relies on.
THxXmlDocumentPtr Load(const char* xml)
{
    return LoadXmlDocument(QString::fromUtf8(xml));
}

// Most children hold one edge case: TooBig is one past the 64-bit maximum, Int32Over one past the
// 32-bit maximum, and Lead and Trail differ only in the side the blanks are on. The tests also
// need what is absent here: there is no child named Missing and no Id attribute.
const char* kItem = "<Item>"
                    "<Digits>42</Digits><Neg>-7</Neg><Mixed>12ab</Mixed><Empty></Empty><Blank/>"
                    "<Big>9223372036854775807</Big><TooBig>9223372036854775808</TooBig>"
                    "<Int32Over>2147483648</Int32Over><Lead>  5</Lead><Trail>5 </Trail>"
                    "<One>1</One><Two>2</Two><Zero>0</Zero><Yes>yes</Yes><True>true</True>"
                    "<Date>2024-03-05</Date><DateTime>2024-03-05T10:00:00</DateTime><BadDate>05/03/2024</BadDate>"
                    "<Stamp>2024-03-05T10:20:30Z</Stamp><BadStamp>yesterday</BadStamp>"
                    "<Text>a &amp; b</Text><Cdata><![CDATA[<raw>]]></Cdata>"
                    "</Item>";

// Keeps the document beside the node taken from it. Members are destroyed in reverse order, so
// item goes before doc.
class XmlReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = Load(kItem);
        item = doc->DocumentElement();
    }
    THxXmlDocumentPtr doc;
    THxXmlNode item;
};

TEST_F(XmlReaders, ChildIntAndInt64WithDefaults)
{
    // No text in the item reads as 99, so a 99 in the table means the default was returned.
    const struct {
        const char* Name;
        std::int64_t Int;       // ChildInt with default 99
        std::int64_t Int64;     // ChildInt64 with default 99
    } cases[] = {
        {"Digits", 42, 42},      {"Neg", -7, -7},           {"Mixed", 99, 99},
        {"Empty", 99, 99},       {"Blank", 99, 99},         {"Missing", 99, 99},
        {"Big", 99, 9223372036854775807LL}, {"TooBig", 99, 99}, {"Int32Over", 99, 2147483648LL},
        {"Lead", 5, 5},          {"Trail", 99, 99},         {"Text", 99, 99},
    };
    // Both readers get the same name, which shows where they part: Int32Over gives 99 as a 32-bit
    // value but 2147483648 as a 64-bit one. Leading blanks are accepted ("  5" is 5), while a
    // trailing blank makes the text no number.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(ChildInt(item, name, 99), c.Int) << c.Name;
        EXPECT_EQ(ChildInt64(item, name, 99), c.Int64) << c.Name;
    }
    // Without a default argument, text that is no number gives 0, and so does a null node.
    EXPECT_EQ(NodeInt(item.FindChild(u"Mixed")), 0);
    EXPECT_EQ(NodeInt64(item.FindChild(u"Big")), 9223372036854775807LL);
    EXPECT_EQ(NodeInt(THxXmlNode()), 0);
}

TEST_F(XmlReaders, BooleansFollowTheirOwnRules)
{
    // ChildBool goes by the number: 2 is true although the default is false, and 0 is false
    // although the default is true. Text that is no number, such as "yes", gives the default.
    EXPECT_TRUE(ChildBool(item, u"Two", false));
    EXPECT_TRUE(ChildBool(item, u"One", false));
    EXPECT_FALSE(ChildBool(item, u"Zero", true));
    EXPECT_TRUE(ChildBool(item, u"Yes", true));
    EXPECT_FALSE(ChildBool(item, u"Yes", false));
    EXPECT_TRUE(ChildBool(item, u"Missing", true));
    // NodeBool is stricter than ChildBool: 1 is true, but 2 and the word "true" are both false, as
    // is a missing node.
    EXPECT_TRUE(NodeBool(item.FindChild(u"One")));
    EXPECT_FALSE(NodeBool(item.FindChild(u"Two")));
    EXPECT_FALSE(NodeBool(item.FindChild(u"True")));
    EXPECT_FALSE(NodeBool(item.FindChild(u"Missing")));
}

TEST_F(XmlReaders, TextsWithDefaults)
{
    EXPECT_EQ(ChildText(item, u"Text", QStringLiteral("d")), QStringLiteral("a & b"));
    EXPECT_EQ(ChildText(item, u"Cdata"), QStringLiteral("<raw>"));
    // An element that is present but empty counts as missing, so the default is returned.
    EXPECT_EQ(ChildText(item, u"Empty", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ChildText(item, u"Missing", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(NodeText(item.FindChild(u"Missing")), QString());
    // The Variant helpers take an optional string; an absent value and an unreadable number both
    // end in the default.
    EXPECT_EQ(VariantText(std::nullopt), QString());
    EXPECT_EQ(VariantInt(QStringLiteral("12"), 3), 12);
    EXPECT_EQ(VariantInt(std::nullopt, 3), 3);
    EXPECT_EQ(VariantInt64(QStringLiteral("x"), -1), -1);
}

TEST_F(XmlReaders, StatementDatesTakeTheDateAlone)
{
    EXPECT_EQ(ChildDate(item, u"Date"), EncodeDate(2024, 3, 5));
    // A value with a time part is not cut down to its date. It gives 0, just like malformed,
    // missing and empty text, so a caller can't tell these cases apart by the result.
    EXPECT_EQ(ChildDate(item, u"DateTime"), 0);
    EXPECT_EQ(ChildDate(item, u"BadDate"), 0);
    EXPECT_EQ(ChildDate(item, u"Missing"), 0);
    EXPECT_EQ(ChildDate(item, u"Empty"), 0);
}

TEST_F(XmlReaders, TimeStampsAreXmlDateTimesAndMalformedOnesRaise)
{
    EXPECT_EQ(ChildDateTime(item, u"Stamp"), XMLDateTimeToDateTime(QStringLiteral("2024-03-05T10:20:30Z")));
    // Missing and empty stamps give 0, but malformed text throws, unlike ChildDate, which returns
    // 0 for it.
    EXPECT_EQ(ChildDateTime(item, u"Missing"), 0);
    EXPECT_EQ(ChildDateTime(item, u"Empty"), 0);
    EXPECT_THROW(ChildDateTime(item, u"BadStamp"), EConvertError);
    EXPECT_THROW(NodeDateTime(item.FindChild(u"BadStamp")), EConvertError);
}

TEST_F(XmlReaders, RequiredValuesRaiseWhenMissingOrNotNumbers)
{
    EXPECT_EQ(RequiredInt64(item.ChildValue(u"Big"), u"Big"), 9223372036854775807LL);
    EXPECT_EQ(RequiredInt(item.ChildValue(u"Neg"), u"Neg"), -7);
    EXPECT_EQ(RequiredText(item.ChildValue(u"Text"), u"Text"), QStringLiteral("a & b"));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it has to
    // contain the name passed as the second argument.
    try {
        RequiredText(item.ChildValue(u"Missing"), u"Missing");
        ADD_FAILURE();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Missing")));
    }
    // Two kinds of failure are kept apart: an empty or absent value is a type cast error, while
    // text that is present but no valid number is a conversion error.
    EXPECT_THROW(RequiredInt64(item.ChildValue(u"Empty"), u"Empty"), EVariantTypeCastError);
    try {
        RequiredInt64(item.ChildValue(u"Mixed"), u"Mixed");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12ab' is not a valid integer value"));
    }
    // 2147483648 would fit 64 bits, so this error comes from the 32-bit range alone.
    EXPECT_THROW(RequiredInt(item.ChildValue(u"Int32Over"), u"Int32Over"), EConvertError);
    EXPECT_THROW(RequiredInt64(item.Attribute(u"Id"), u"Id"), EVariantTypeCastError);
}

TEST(XmlIntegers, Limits)
{
    std::int64_t v = 0;
    EXPECT_TRUE(TryXmlTextToInt64(QStringLiteral("-9223372036854775808"), v));
    EXPECT_EQ(v, std::numeric_limits<std::int64_t>::min());
    // One below the 64-bit minimum must be refused, not wrapped or clamped.
    EXPECT_FALSE(TryXmlTextToInt64(QStringLiteral("-9223372036854775809"), v));
    EXPECT_FALSE(TryXmlTextToInt64(QStringLiteral("-"), v));
    EXPECT_FALSE(TryXmlTextToInt64(QStringLiteral(""), v));
    EXPECT_FALSE(TryXmlTextToInt64(QStringLiteral("0x10"), v));
    EXPECT_FALSE(TryXmlTextToInt64(QStringLiteral("١٢"), v)); // Arabic-Indic digits are not decimal here
    std::int32_t i = 0;
    EXPECT_TRUE(TryXmlTextToInt(QStringLiteral("-2147483648"), i));
    EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
    EXPECT_FALSE(TryXmlTextToInt(QStringLiteral("-2147483649"), i));
}

TEST(XmlDates, DateToXmlTextDropsTheTime)
{
    // The time is added to the day as a fraction; 13:45:10 must vanish from the text, leaving
    // midnight.
    EXPECT_EQ(DateToXmlText(EncodeDate(2024, 3, 5) + EncodeTime(13, 45, 10, 0)), QStringLiteral("2024-03-05T00:00:00"));
    EXPECT_EQ(DateToXmlText(EncodeDate(1999, 12, 31)), QStringLiteral("1999-12-31T00:00:00"));
}

TEST(XmlDocuments, NewDocumentIsWrittenIndentedWithItsDeclaration)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    THxXmlNode root = doc->CreateDocumentElement(u"root");
    root.AddChildText(u"Item", QStringLiteral("x"));
    const QString text = SaveXmlDocument(*doc);
    // The whole text is compared, so the two-blank indent, the lower-case encoding name and the
    // final line break are all fixed here.
    EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <Item>x</Item>\n</root>\n"));
}

TEST(XmlDocuments, TextsAreEscapedAndTabsAndLineBreaksBecomeCharacterReferences)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    THxXmlNode root = doc->CreateDocumentElement(u"root");
    // Combines a tab, a CR LF pair, markup characters, a CDATA end mark and characters outside
    // ASCII, the last of which takes two UTF-16 units in a QString.
    const QString tricky = QStringLiteral("a\tb\r\nc <d> & \"e\" ]]> é€😀");
    THxXmlNode child = root.AddChildText(u"T", tricky);
    root.SetAttribute(u"A", tricky);
    // The node holds the plain text; escaping happens only when the document is saved.
    EXPECT_EQ(NodeText(child), tricky);
    const QString text = SaveXmlDocument(*doc);
    // References are needed because an XML parser turns a raw CR LF into a single LF, and raw tabs
    // and line breaks in an attribute into blanks. Quotes stay as they are in element text.
    EXPECT_TRUE(text.contains(QStringLiteral("<T>a&#9;b&#13;&#10;c &lt;d&gt; &amp; \"e\" ]]&gt; é€😀</T>"))) << qPrintable(text);
    // Searches the whole output, so it covers the attribute as well as the element.
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));

    const THxXmlDocumentPtr back = LoadXmlDocument(text);
    EXPECT_EQ(ChildText(back->DocumentElement(), u"T"), tricky);
    EXPECT_EQ(back->DocumentElement().Attribute(u"A"), tricky);
}

TEST(XmlDocuments, WrittenDocumentsAreWellFormedForXmllint)
{
    // A machine without xmllint skips the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint not installed";
    const THxXmlDocumentPtr doc = NewXmlDocument();
    THxXmlNode root = doc->CreateDocumentElement(u"User");
    root.SetAttribute(u"Note", QStringLiteral("a\t\"b\"\r\n<&>"));
    root.AddChildText(u"Login", QStringLiteral("x\ty\r\nz <&> ]]> é😀"));
    root.AddChild(u"Data").AddCDataSection(QStringLiteral("QUJD"));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    ASSERT_TRUE(lint.waitForStarted());
    lint.write(SaveXmlDocument(*doc).toUtf8());
    // Closing the channel marks the end of standard input; without it xmllint would keep waiting
    // for more and never finish.
    lint.closeWriteChannel();
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
}

TEST(XmlDocuments, CDataSectionsRoundTrip)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    THxXmlNode data = doc->CreateDocumentElement(u"root").AddChild(u"Data");
    data.AddCDataSection(QStringLiteral("QUJD+/=="));
    const QString text = SaveXmlDocument(*doc);
    EXPECT_TRUE(text.contains(QStringLiteral("<Data><![CDATA[QUJD+/==]]></Data>")));
    EXPECT_EQ(ChildText(LoadXmlDocument(text)->DocumentElement(), u"Data"), QStringLiteral("QUJD+/=="));
}

TEST(XmlDocuments, NamesMatchExactlyAndChildrenAreElementsInOrder)
{
    // The text, the comment and the blanks between the elements must not show up among the child
    // elements.
    const auto doc = Load("<L a=\"1\">\n  <Item>1</Item>\n  text\n  <item>2</item>\n  <!-- c -->\n  <Item>3</Item>\n</L>");
    const THxXmlNode list = doc->DocumentElement();
    const auto children = list.ChildElements();
    // An assertion that stops the test, since the next check indexes into the list.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1].Name(), QStringLiteral("item"));
    // Two children are named Item; the first one is found.
    EXPECT_EQ(NodeText(list.FindChild(u"Item")), QStringLiteral("1"));
    EXPECT_TRUE(list.FindChild(u"ITEM").IsNull());
    EXPECT_EQ(VariantInt(list.Attribute(u"a"), 0), 1);
    EXPECT_FALSE(list.Attribute(u"A").has_value());
}

TEST(XmlDocuments, MalformedXmlRaisesTheParserError)
{
    // In turn: no content, an unclosed element, a mismatched end tag, plain text, an undeclared
    // entity and two root elements.
    for (const char* bad : {"", "<a>", "<a></b>", "not xml", "<a>&undefined;</a>", "<a/><b/>"}) {
        try {
            Load(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EXmlException& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

TEST(XmlDocuments, LoadingNeverReadsFilesNorExpandsEntities)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    {
        // The inner block closes the file, so its content is on disk before a document refers to
        // it.
        QFile f(secretPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TOPSECRET");
    }
    const QString url = QUrl::fromLocalFile(secretPath).toString();
    const QString external = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"%1\">]><r><v>&x;</v></r>").arg(url);
    // Either outcome passes: a document without the file's text, or an XML exception.
    try {
        const auto doc = LoadXmlDocument(external);
        EXPECT_FALSE(SaveXmlDocument(*doc).contains(QStringLiteral("TOPSECRET")));
        EXPECT_FALSE(ChildText(doc->DocumentElement(), u"v").contains(QStringLiteral("TOPSECRET")));
    } catch (const EXmlException&) {
        // refusing the document is as good
    }
    // The file's text is not DTD syntax, so loading without an exception also suggests that it was
    // not parsed as one.
    const QString dtd = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"%1\"><r/>").arg(url);
    EXPECT_NO_THROW(LoadXmlDocument(dtd));

    const QString internal = QStringLiteral(
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r><v>&b;</v></r>");
    // Expanded, b would be 10 times 10 letters; the value reads as empty instead.
    const auto doc = LoadXmlDocument(internal);
    EXPECT_EQ(ChildText(doc->DocumentElement(), u"v"), QString());

    const auto attrs = LoadXmlDocument(QStringLiteral(
        "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ATTLIST r d CDATA \"dflt\">]><r e=\"x&a;y&#65;\"/>"));
    // The entity reference is dropped while the character reference is decoded: x, y and &#65;
    // give "xyA". The default declared for d is not added either.
    EXPECT_EQ(attrs->DocumentElement().Attribute(u"e"), QStringLiteral("xyA"));
    EXPECT_FALSE(attrs->DocumentElement().Attribute(u"d").has_value());
}

TEST(XmlDocuments, DeclaredEncodingDoesNotRedecodeTheText)
{
    // The QString is already decoded, so the declared ISO-8859-1 must not be applied to it; saving
    // then declares utf-8, whatever the source said.
    const auto doc = LoadXmlDocument(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>été</r>"));
    EXPECT_EQ(NodeText(doc->DocumentElement()), QStringLiteral("été"));
    const QString saved = SaveXmlDocument(*doc);
    EXPECT_TRUE(saved.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"))) << qPrintable(saved);
    EXPECT_TRUE(saved.contains(QStringLiteral("<r>été</r>")));
}

TEST(XmlDocuments, LeadingByteOrderMarkIsAccepted)
{
    const auto doc = LoadXmlDocument(QString(QChar(0xFEFF)) + QStringLiteral("<r><v>1</v></r>"));
    EXPECT_EQ(ChildInt(doc->DocumentElement(), u"v", 0), 1);
}

TEST(XmlDocuments, WritingIntoANullNodeRaises)
{
    // Reading a null node gives defaults, but writing to one throws, so no data is lost silently.
    EXPECT_THROW(THxXmlNode().AddChild(u"x"), Exception);
    EXPECT_THROW(THxXmlNode().SetText(QStringLiteral("x")), Exception);
}

} // namespace
