// The work a document asks of the parser is bounded: a document past a bound
// is refused with a clear message before libxml2 spends that work, by the
// pull reader (bytes of a stream) and by the tree parse of replies (a text)
// alike, whatever the document does to hide its attributes.

#include "common/lang/LanguageManager.h"
#include "common/xml/XmlException.h"
#include "common/xml/XmlMarkupScanner.h"
#include "common/xml/XmlTextReader.h"
#include "common/xml/XmlTreeParse.h"

#include <QBuffer>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const char* const kTooMany = "The XML document holds an element with more than 256 attributes.";
const char* const kTooMuch = "The XML document holds too many elements with many attributes.";
const char* const kDtdDeclaration =
    "The XML document's DTD declares attribute defaults or parameter entities, which are refused.";
const char* const kDoctype = "The XML document holds a document type declaration (DTD), which is refused here.";

class XmlBoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgEnglish);
    }
    void TearDown() override { SetLanguages(nullptr); }
};

QByteArray Attributes(int count, char quote = '"')
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + '=' + quote + quote;
    return text;
}

QByteArray Element(int attributes, char quote = '"')
{
    return "<x" + Attributes(attributes, quote) + "/>";
}

QByteArray Repeated(const QByteArray& part, int times)
{
    QByteArray text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// libxml2 asks the stream for thousands of bytes; this one hands them out one
// at a time, so that every unit and bound crosses a read.
class TrickleDevice : public QIODevice {
public:
    explicit TrickleDevice(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }

protected:
    bool isSequential() const override { return true; }
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_position >= m_bytes.size() || maxSize <= 0)
            return 0;
        data[0] = m_bytes[m_position++];
        return 1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// How the pull reader ends the document: empty when every node read.
QString ReaderOutcome(QIODevice& stream)
{
    try {
        TXmlTextReader reader(&stream);
        while (reader.Read()) {
            if (reader.GetNodeType() != xntElement)
                continue;
            for (int i = 0; i < reader.GetAttributeCount(); ++i)
                reader.MoveToAttribute(i);
        }
        return QString();
    } catch (const EXmlException& e) {
        return e.Message();
    }
}

QString ReaderOutcome(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReaderOutcome(buffer);
}

QString TreeOutcome(const QString& text, bool hugeTexts)
{
    try {
        TXmlTreeOptions options;
        options.HugeTexts = hugeTexts;
        ParseXmlTree(text, options);
        return QString();
    } catch (const EXmlException& e) {
        return e.Message();
    }
}

// Attributes whose values hold "=" signs and the other quote: a scan that
// took them for markup would count four times as many attributes.
QByteArray SignsInValues(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + (i % 2 ? "='b=\"=c=d'" : "=\"b='=c=d\"");
    return text;
}

// Entities ten times as long at each level, the last used in an attribute.
QByteArray NestedEntities(int levels)
{
    QByteArray doc = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxx\">";
    for (int level = 1; level <= levels; ++level) {
        doc += "<!ENTITY a" + QByteArray::number(level) + " \"" +
               Repeated("&a" + QByteArray::number(level - 1) + ';', 10) + "\">";
    }
    return doc + "]><r x=\"&a" + QByteArray::number(levels) + ";\"/>";
}

struct BoundCase {
    const char* Name;
    QByteArray Document; // UTF-8
    const char* Outcome; // the message, "" when the document reads
    // The same text with the parser's limit on one text lifted (the model
    // view): nullptr when it reads as above.
    const char* HugeOutcome = nullptr;
    // Not XML: a reader given a byte at a time may meet the error first.
    bool Broken = false;
};

std::vector<BoundCase> BoundCases()
{
    return {
        {"256 attributes", "<r" + Attributes(256) + "/>", ""},
        {"257 attributes", "<r" + Attributes(257) + "/>", kTooMany},
        {"2,000 attributes in single quotes", "<r>" + Element(2000, '\'') + "</r>", kTooMany},
        {"a quoted \">\" does not end the tag", "<r a=\">\"" + Attributes(300) + "/>", kTooMany},
        {"signs inside values are no attributes", "<r" + SignsInValues(200) + "/>", ""},
        {"a tag the parser meets after a broken value", "<r><x a=\"<y" + Attributes(300) + "/></r>", kTooMany,
         nullptr, true},
        {"an element after a long text", "<r>" + Repeated("text ", 40) + Element(300) + "</r>", kTooMany},
        {"elements after texts of every short length",
         "<r>" + Repeated("<x a=\"1\"/>t<x a='2'/>tt<x/>ttttttttttttttt<y/>tttttttttttttttt<z/>", 200) +
             Element(257) + "</r>",
         kTooMany},
        {"800 elements of 100 attributes", "<r>" + Repeated(Element(100), 800) + "</r>", ""},
        {"900 elements of 100 attributes", "<r>" + Repeated(Element(100), 900) + "</r>", kTooMuch},
        {"attribute defaults", "<!DOCTYPE r [<!ATTLIST x d CDATA \"v\">]><r/>", kDtdDeclaration, kDoctype},
        {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>", kDtdDeclaration, kDoctype},
        {"a parameter entity reference", "<!DOCTYPE r [%p;]><r/>", kDtdDeclaration, kDoctype},
        {"an entity's element", "<!DOCTYPE r [<!ENTITY e \"" + Element(300, '\'') + "\">]><r>&e;</r>", kTooMany,
         kDoctype},
        {"an entity's element behind character references",
         "<!DOCTYPE r [<!ENTITY e \"&#60;x" + Attributes(300, '\'') + "/&#x3E;\">]><r>&e;</r>", kTooMany, kDoctype},
        {"entities and comments with markup",
         "<?xml version=\"1.0\"?><!-- <!ATTLIST x> --><!DOCTYPE r [<!-- %p; --><!ENTITY e \"<b a='1'>&amp;</b>\">"
         "<!ENTITY f SYSTEM \"x\"><?pi <!ATTLIST?>]><r>&e;</r>",
         "", kDoctype},
        {"nested entities in an attribute", NestedEntities(2), "", kDoctype},
        {"a DTD after a comment", "<!-- c --><?pi x?>\n<!DOCTYPE r><r/>", "", kDoctype},
    };
}

TEST_F(XmlBoundsTest, ReaderAndTreeRefuseWhatPassesABound)
{
    for (const BoundCase& c : BoundCases()) {
        SCOPED_TRACE(c.Name);
        const QString expected = QString::fromUtf8(c.Outcome);
        const QString huge = c.HugeOutcome ? QString::fromUtf8(c.HugeOutcome) : expected;
        EXPECT_EQ(ReaderOutcome(c.Document), expected);
        EXPECT_EQ(TreeOutcome(QString::fromUtf8(c.Document), false), expected);
        EXPECT_EQ(TreeOutcome(QString::fromUtf8(c.Document), true), huge);
    }
}

TEST_F(XmlBoundsTest, BoundsHoldAcrossEveryRead)
{
    for (const BoundCase& c : BoundCases()) {
        SCOPED_TRACE(c.Name);
        TrickleDevice stream(c.Document);
        const QString outcome = ReaderOutcome(stream);
        if (c.Broken)
            EXPECT_FALSE(outcome.isEmpty());
        else
            EXPECT_EQ(outcome, QString::fromUtf8(c.Outcome));
    }
}

// How the scan of a text ends: empty when it passes. Bytes are given in
// pieces of `piece` bytes (0: all at once); a text is given as UTF-16.
QString ScanOutcome(const QByteArray& bytes, int piece, bool asText)
{
    try {
        TXmlMarkupScanner scanner;
        if (asText) {
            scanner.ScanText(QString::fromLatin1(bytes));
            return QString();
        }
        const int step = piece > 0 ? piece : int(bytes.size());
        for (qsizetype at = 0; at < bytes.size(); at += step)
            scanner.ScanBytes(bytes.constData() + at, std::min<qsizetype>(step, bytes.size() - at));
        return QString();
    } catch (const EXmlException& e) {
        return e.Message();
    }
}

// Element content made of the bytes the scan reacts to, in proportions that
// change from document to document, between words.
QByteArray RandomContent(std::mt19937& random)
{
    static const char* const kPieces[] = {"<", ">", "=", "\"", "'", "/", "!", "?", "a", " ", "text", "<x", "</x>"};
    constexpr int kCount = int(sizeof kPieces / sizeof *kPieces);
    std::vector<int> weights(kCount);
    // Every other document opens few tags and closes fewer, without quotes:
    // long tags, whose "=" signs reach the bounds.
    const bool longTags = random() % 2 == 0;
    for (int i = 0; i < kCount; ++i) {
        const char c = kPieces[i][0];
        const bool ends = c == '<' || c == '>' || c == '"' || c == '\'';
        weights[size_t(i)] = longTags && ends ? 0 : int(random() % 20);
    }
    if (longTags) {
        weights[11] = 1;   // "<x"
        weights[2] += 60;
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    QByteArray doc = "<r>";
    const int length = 200 + int(random() % 3000);
    while (doc.size() < length)
        doc += kPieces[pick(random)];
    return doc;
}

// The byte scan of streams takes the steps of the scan of texts, which reads
// one character at a time, in blocks: both end alike on any content, given
// whole or in pieces that cut it anywhere.
TEST_F(XmlBoundsTest, ByteScanEndsAsTheCharacterScan)
{
    std::mt19937 random(20261215);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        const QByteArray doc = RandomContent(random);
        SCOPED_TRACE(doc.toStdString());
        const QString expected = ScanOutcome(doc, 0, true);
        refused += !expected.isEmpty();
        EXPECT_EQ(ScanOutcome(doc, 0, false), expected);
        EXPECT_EQ(ScanOutcome(doc, 1 + int(random() % 40), false), expected);
    }
    // The cases reach the bounds, and pass them, often enough to compare.
    EXPECT_GT(refused, 20);
    EXPECT_LT(refused, 380);
    // What follows "<" decides whether a tag opens, wherever a block or a
    // piece begins: an end tag's "=" signs are no attributes.
    for (int shift = 0; shift < 40; ++shift) {
        const QByteArray doc = "<r>" + QByteArray(shift, 't') + "</x " + Repeated("= ", 300) + "><y" + Attributes(20) +
                               "/>";
        SCOPED_TRACE(shift);
        EXPECT_EQ(ScanOutcome(doc, 0, true), QString());
        EXPECT_EQ(ScanOutcome(doc, 0, false), QString());
        EXPECT_EQ(ScanOutcome(doc, 3 + shift, false), QString());
    }
}

QByteArray Utf16(const QString& text, bool bigEndian, bool byteOrderMark)
{
    QByteArray bytes;
    const QString all = byteOrderMark ? QString(QChar(0xFEFF)) + text : text;
    for (const QChar c : all) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// The stream's encoding is the parser's to detect: the scan follows the
// encodings whose markup it can see, and refuses the others.
TEST_F(XmlBoundsTest, StreamsInEncodingsTheScanCannotFollowAreRefused)
{
    const QString many = QStringLiteral("<?xml version=\"1.0\"?><r") + QString::fromLatin1(Attributes(300)) +
                         QStringLiteral("/>");
    const QString latin1 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe9\"/>");
    const struct {
        const char* Name;
        QByteArray Document;
        QString Outcome;
    } cases[] = {
        {"UTF-16LE with its mark", Utf16(many, false, true), QString::fromUtf8(kTooMany)},
        {"UTF-16BE without a mark", Utf16(many, true, false), QString::fromUtf8(kTooMany)},
        {"UTF-16 read", Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"1\"/>"), false, true),
         QString()},
        {"UTF-16LE declared the other way round",
         Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><r/>"), false, true),
         QStringLiteral("The XML document's encoding is not supported: UTF-16BE.")},
        {"UCS-4", QByteArray("\0\0\0<\0\0\0r\0\0\0/\0\0\0>", 16),
         QStringLiteral("The XML document's encoding is not supported: UCS-4.")},
        {"ISO-2022-JP", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><r/>",
         QStringLiteral("The XML document's encoding is not supported: ISO-2022-JP.")},
        {"Latin-1", latin1.toLatin1(), QString()},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<r" + Attributes(257) + "/>", QString::fromUtf8(kTooMany)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReaderOutcome(c.Document), c.Outcome);
        TrickleDevice stream(c.Document);
        EXPECT_EQ(ReaderOutcome(stream), c.Outcome);
    }
}

TEST_F(XmlBoundsTest, TheTreeParseKeepsItsNestingLimitWithHugeTexts)
{
    const QString deep = QString(QStringLiteral("<a>")).repeated(300) + QString(QStringLiteral("</a>")).repeated(300);
    EXPECT_EQ(TreeOutcome(deep, true), QStringLiteral("The XML document is nested too deeply."));
    const QString fine = QString(QStringLiteral("<a>")).repeated(200) + QString(QStringLiteral("</a>")).repeated(200);
    EXPECT_EQ(TreeOutcome(fine, true), QString());
}

} // namespace
