/*
 * Parses short documents into the element tree that colour readers walk, then checks typed
 * attribute access, the conversion of number texts, and the errors raised for malformed input.
 * Missing attributes fall back to a default, while bad numbers and bad XML raise exceptions. The
 * last test depends on the process-wide language manager, because it compares message texts.
 */
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

TEST(ColorXmlElement, TypedAttributes)
{
    // The root has a namespace prefix, which LocalName leaves out. The prefix must be declared, or
    // the parse fails as in the malformed cases below.
    auto e = TssColorXmlElement::Parse(
        R"(<a:e xmlns:a="urn:a" p1="50%" p2="50000" p3="999" p4="1000" p5="-20%" p6="" i1="$1F" i2="0x10" i3="-7" f1="1.5e2" b1="1" b2="false"><a:child/>text<other/></a:e>)");
    EXPECT_EQ(e->LocalName(), QStringLiteral("e"));
    ASSERT_EQ(e->Children().size(), 2u);   // text is not an element
    EXPECT_EQ(e->Children()[0]->LocalName(), QStringLiteral("child"));
    // Percentages are returned in thousandths of a percent: "50%" gives 50 * 1000 = 50000, and a
    // bare "50000" is already in that unit.
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("p1")), 50000);
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("p2")), 50000);
    // A bare number below 1000 counts as whole percent, so 999 becomes 999000, while 1000 is kept
    // and means 1 %.
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("p3")), 999000);
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("p4")), 1000);
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("p5")), -20000);
    // Empty and missing attributes both read as 0 without an error. Only HasAttribute tells them
    // apart.
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("p6")), 0);
    EXPECT_EQ(e->GetAttrPercentage(QStringLiteral("absent")), 0);
    // Both "$" and "0x" introduce hexadecimal, so "$1F" is 16 + 15 = 31.
    EXPECT_EQ(e->GetAttrInt(QStringLiteral("i1"), 0), 31);
    EXPECT_EQ(e->GetAttrInt(QStringLiteral("i2"), 0), 16);
    EXPECT_EQ(e->GetAttrInt(QStringLiteral("i3"), 0), -7);
    EXPECT_EQ(e->GetAttrInt(QStringLiteral("absent"), 42), 42);
    EXPECT_DOUBLE_EQ(e->GetAttrFloat(QStringLiteral("f1"), 0), 150);
    // Each default is the opposite of the value in the text, so falling back to the default by
    // mistake would fail.
    EXPECT_TRUE(e->GetAttrBool(QStringLiteral("b1"), false));
    EXPECT_FALSE(e->GetAttrBool(QStringLiteral("b2"), true));
    EXPECT_TRUE(e->GetAttrBool(QStringLiteral("absent"), true));
    EXPECT_TRUE(e->HasAttribute(QStringLiteral("p6")));
    EXPECT_FALSE(e->HasAttribute(QStringLiteral("P1")));   // case-sensitive
}

TEST(ColorXmlElement, IntegerAndFloatTexts)
{
    EXPECT_EQ(XmlTextToInt(QStringLiteral("2147483647")), INT32_MAX);
    EXPECT_EQ(XmlTextToInt(QStringLiteral("-2147483648")), INT32_MIN);
    // Hexadecimal text may fill all 32 bits and is read as a bit pattern, hence -1. Decimal text
    // must fit the signed range, so 2147483648 is refused below.
    EXPECT_EQ(XmlTextToInt(QStringLiteral("$FFFFFFFF")), -1);
    for (const char* bad : {"", "-", "2147483648", "1.5", "12a", "$", "0x", "$123456789", "1 2"})
        EXPECT_THROW(XmlTextToInt(QString::fromLatin1(bad)), EConvertError) << bad;
    // Digits may be missing on one side of the point but not on both. Overflow such as "1e999" is
    // an error, not infinity.
    EXPECT_DOUBLE_EQ(XmlTextToFloat(QStringLiteral("-.25")), -0.25);
    EXPECT_DOUBLE_EQ(XmlTextToFloat(QStringLiteral("3.")), 3);
    for (const char* bad : {"", ".", "1,5", "inf", "nan", "1e", "1e999", "0x10"})
        EXPECT_THROW(XmlTextToFloat(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(ColorXmlElement, MalformedXmlGivesAClearError)
{
    struct Case {
        const char* xml;
        const char* fragment;
    };
    // The first text is 45 characters long, so column 46 lies just past its end. The two document
    // type cases expect their own wording, whether the declaration holds an entity or names an
    // external file.
    const Case cases[] = {
        {"<solidFill><srgbClr val=\"FF0000\"></solidFill>",
         "Invalid colour XML: malformed XML at line 1, column 46: the document is cut short"},
        {"<solidFill><srgbClr val=FF0000/></solidFill>", "Invalid colour XML"},
        {"", "Invalid colour XML"},
        {"<a:solidFill><a:srgbClr/></a:solidFill>", "Invalid colour XML"},   // undeclared prefix
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"red\">]><x><prstClr val=\"&e;\"/></x>",
         "document type declaration"},
        {"<!DOCTYPE x SYSTEM \"file:///etc/passwd\"><x/>", "document type declaration"},
    };
    // Said in the session's language (English here).
    const bool installed = !Languages();
    // A manager is installed only when there is none, and only that one is removed at the end, so
    // a manager set up elsewhere stays in place.
    if (installed)
        SetLanguages(std::make_shared<TLanguageManager>());
    // The expected fragments are English, so the language has to be set before the first parse.
    Languages()->SetLanguage(lgEnglish);
    for (const Case& c : cases) {
        try {
            TssColorXmlElement::Parse(QByteArray(c.xml));
            ADD_FAILURE() << "no exception: " << c.xml;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.fragment)))
                << c.xml << " -> " << e.Message().toStdString();
        }
    }
    if (installed)
        SetLanguages(nullptr);
}
