#include "common/xml/MixedSAXReader.h"
#include "common/xml/SimpleXmlReader.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The subtree of an element as text: name[attr=value,...](children){text}.
QString Tree(const TSAXElement* e)
{
    QString s = e->Prefix().isEmpty() ? e->LocalName() : e->Prefix() + u':' + e->LocalName();
    if (e->GetAttributeCount() > 0) {
        QStringList attrs;
        for (int i = 0; i < e->GetAttributeCount(); ++i) {
            const TSAXAttribute* a = e->GetAttribute(i);
            attrs << (a->Prefix().isEmpty() ? QString() : a->Prefix() + u':') + a->LocalName() + u'=' + a->Value();
        }
        s += u'[' + attrs.join(u',') + u']';
    }
    if (e->GetChildCount() > 0) {
        QStringList kids;
        for (int i = 0; i < e->GetChildCount(); ++i) kids << Tree(e->GetChild(i));
        s += u'(' + kids.join(u' ') + u')';
    }
    if (!e->Text().isEmpty()) s += u'{' + e->Text() + u'}';
    return s;
}

// Records the handler calls; keeps the elements whose local name is asked
// for; may stop, throw, or leave states behind on demand.
class RecordingReader : public TMixedSAXReader<int> {
public:
    QStringList events;
    QStringList keepNames;
    QString stopAt;
    QString throwAt;
    bool pushOnly = false;

    void ParseBytes(const QByteArray& xml)
    {
        QByteArray bytes = xml;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Parse(&buffer);
    }

protected:
    void StartElement(TSAXElement* element, bool& keep) override
    {
        events << QStringLiteral("S:") + element->LocalName() + (element->IsDocumentElement() ? "*" : "");
        keep = keepNames.contains(element->LocalName());
        StateStack().push_back(1);
        if (element->LocalName() == stopAt) SetStop(true);
        if (element->LocalName() == throwAt) throw std::runtime_error("handler failed");
    }

    bool EndElement(TSAXElement* element) override
    {
        events << QStringLiteral("E:") + Tree(element);
        if (!pushOnly) StateStack().pop_back();
        return true;
    }
};

TEST(MixedSAXReaderTest, EventsAndTextRules)
{
    RecordingReader r;
    r.ParseBytes("<a x=\"1\">lead<b/>tail<c>  </c><d>t<![CDATA[cdata]]></d><!--c--><?p i?></a>");
    EXPECT_EQ(r.events, (QStringList{"S:a*", "S:b", "E:b", "S:c", "E:c{  }", "S:d", "E:d{t}",
                                     "E:a[x=1]{tail}"}));
}

// References are read as the tree builder reads them: in a value, "&amp;"
// and a character reference give their characters; in content they join
// the text around them, while a comment, a CDATA section or a processing
// instruction ends a run of text (the last run is the element's).
TEST(MixedSAXReaderTest, ReferencesAndTextRuns)
{
    RecordingReader r;
    r.ParseBytes("<a v=\"x&amp;y&#38;z&lt;&#x41;\" w=\"1\" s=\"1\" t=\"2\"><b>p&amp;q&#65;r</b><c>1<!--x-->2</c>"
                 "<d>1<?p?>2&gt;</d><e>1<![CDATA[2]]></e></a>");
    EXPECT_EQ(r.events, (QStringList{"S:a*", "S:b", "E:b{p&qAr}", "S:c", "E:c{2}", "S:d", "E:d{2>}", "S:e", "E:e{1}",
                                     "E:a[v=x&y&z<A,w=1,s=1,t=2]"}));
}

// A text of megabytes is decoded as it arrives, a piece at a time: each
// character cut between two pieces (two, three and four bytes in UTF-8) comes
// out whole, and what follows the long text starts afresh.
TEST(MixedSAXReaderTest, LongTextsArriveWhole)
{
    const QString unit = QStringLiteral("a\u00e9\u20ac") + QString::fromUcs4(U"\U0001F600") + u'b';
    QString text;
    while (text.size() < (1 << 20))
        text += unit;
    RecordingReader r;
    r.ParseBytes("<a><b>" + text.toUtf8() + "</b><c>" + text.toUtf8() + "<!--x-->short</c><d>x</d></a>");
    ASSERT_EQ(r.events.size(), 8);
    EXPECT_TRUE(r.events[2] == QStringLiteral("E:b{") + text + u'}');
    EXPECT_EQ(r.events[4], QStringLiteral("E:c{short}"));
    EXPECT_EQ(r.events[6], QStringLiteral("E:d{x}"));
}

// A reader that bounds texts hears of a long run as it grows, before each
// piece is decoded, with what the run will hold at most: it may refuse the
// run before it is built, and then never sees it whole.
class BoundingReader : public RecordingReader {
public:
    QList<qsizetype> growing;
    QList<qsizetype> read;
    qsizetype bound = -1;

protected:
    void TextGrows(qsizetype length) override
    {
        growing << length;
        if (bound >= 0 && length > bound)
            throw std::runtime_error("text over its bound");
    }
    void TextRead(const QString& text) override { read << text.size(); }
};

TEST(MixedSAXReaderTest, LongTextsAreToldAsTheyGrow)
{
    constexpr qsizetype kMiB = qsizetype(1) << 20;
    const QByteArray xml = "<a><b>" + QByteArray(5 * kMiB + 7, 'x') + "</b><c>short</c></a>";
    BoundingReader all;
    all.ParseBytes(xml);
    ASSERT_GE(all.growing.size(), 5);
    for (qsizetype i = 1; i < all.growing.size(); ++i)
        EXPECT_GT(all.growing[i], all.growing[i - 1]);
    // Every piece is told before it is decoded, the last one with the run's own length.
    EXPECT_GE(all.growing.front(), kMiB);
    EXPECT_EQ(all.growing.back(), 5 * kMiB + 7);
    EXPECT_EQ(all.read, (QList<qsizetype>{5 * kMiB + 7, 5}));

    BoundingReader bounded;
    bounded.bound = 2 * kMiB;
    EXPECT_THROW(bounded.ParseBytes(xml), std::runtime_error);
    EXPECT_GT(bounded.growing.back(), 2 * kMiB);
    EXPECT_LE(bounded.growing.back(), 3 * kMiB);
    EXPECT_TRUE(bounded.read.isEmpty());
}

TEST(MixedSAXReaderTest, KeptSubtreeIsHandedWhole)
{
    RecordingReader r;
    r.keepNames = {"row"};
    r.ParseBytes("<sheet><row n=\"1\"><c r=\"A1\">v<f/></c><c r=\"B1\"/></row><row n=\"2\"/><tail/></sheet>");
    EXPECT_EQ(r.events, (QStringList{"S:sheet*", "S:row", "S:c", "S:f", "E:f", "E:c[r=A1](f){v}", "S:c",
                                     "E:c[r=B1]", "E:row[n=1](c[r=A1](f){v} c[r=B1])", "S:row", "E:row[n=2]",
                                     "S:tail", "E:tail", "E:sheet"}));
}

// Elements that ended are used again for later ones: nothing of an earlier
// element (attributes, text, children of a kept subtree, the document mark)
// shows in a later one, however many came before.
TEST(MixedSAXReaderTest, ElementsDoNotCarryOverWhatCameBefore)
{
    RecordingReader r;
    r.keepNames = {"row"};
    QByteArray xml = "<sheet xmlns:p=\"u\">";
    for (int i = 0; i < 1500; ++i)
        xml += "<row n=\"" + QByteArray::number(i) + "\" p:k=\"x\" z=\"1\"><c p:r=\"A\">v<f/></c></row>";
    // Fewer attributes, and names without the prefix the earlier ones had.
    xml += "<row/><c/><p:c/><t>x</t><e/><row k=\"9\"/><c r=\"B\"/></sheet>";
    r.ParseBytes(xml);
    const QStringList last = r.events.mid(r.events.size() - 15);
    EXPECT_EQ(last, (QStringList{"S:row", "E:row", "S:c", "E:c", "S:c", "E:p:c", "S:t", "E:t{x}", "S:e", "E:e",
                                 "S:row", "E:row[k=9]", "S:c", "E:c[r=B]", "E:sheet[xmlns:p=u]"}));
    EXPECT_EQ(r.events.at(r.events.size() - 16), QStringLiteral("E:row[n=1499,p:k=x,z=1](c[p:r=A](f){v})"));
    EXPECT_EQ(r.events.count(QStringLiteral("S:sheet*")), 1);
}

TEST(MixedSAXReaderTest, PrefixesAreSplit)
{
    RecordingReader r;
    r.keepNames = {"root"};
    r.ParseBytes("<x:root xmlns:x=\"u\" xmlns:r=\"v\" r:id=\"7\"><x:k/></x:root>");
    EXPECT_EQ(r.events.last(), QStringLiteral("E:x:root[xmlns:x=u,xmlns:r=v,r:id=7](x:k)"));
}

// Every end tag closes its own element, however its name is written: with or
// without a prefix, sharing a local name with its parent, or in letters
// beyond ASCII.
TEST(MixedSAXReaderTest, EndTagsCloseTheirElements)
{
    struct Case {
        const char* xml;
        QStringList events;
    };
    const Case cases[] = {
        {"<a><b>t</b></a>", {"S:a*", "S:b", "E:b{t}", "E:a"}},
        {"<p:a xmlns:p=\"u\" xmlns:q=\"v\"><q:a>1</q:a><a>2</a></p:a>",
         {"S:a*", "S:a", "E:q:a{1}", "S:a", "E:a{2}", "E:p:a[xmlns:p=u,xmlns:q=v]"}},
        {"<r><ab><a>x</a></ab></r>", {"S:r*", "S:ab", "S:a", "E:a{x}", "E:ab", "E:r"}},
        {"<\xc3\xa9t\xc3\xa9><p:\xc3\xa9 xmlns:p=\"u\">\xc3\xa0</p:\xc3\xa9></\xc3\xa9t\xc3\xa9>",
         {QString::fromUtf8("S:\xc3\xa9t\xc3\xa9*"), QString::fromUtf8("S:\xc3\xa9"),
          QString::fromUtf8("E:p:\xc3\xa9[xmlns:p=u]{\xc3\xa0}"), QString::fromUtf8("E:\xc3\xa9t\xc3\xa9")}},
        {"<x:a xmlns:x=\"u\"><x:a><x:a/></x:a></x:a>", {"S:a*", "S:a", "S:a", "E:x:a", "E:x:a", "E:x:a[xmlns:x=u]"}},
    };
    for (const Case& c : cases) {
        RecordingReader r;
        r.ParseBytes(QByteArray(c.xml));
        EXPECT_EQ(r.events, c.events) << c.xml;
    }
}

TEST(MixedSAXReaderTest, NestedKeepIsAnAssertionFailure)
{
    RecordingReader r;
    r.keepNames = {"outer", "inner"};
    try {
        r.ParseBytes("<doc><outer><mid><inner/></mid></outer></doc>");
        FAIL() << "no exception";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Line(), 388);
    }
}

TEST(MixedSAXReaderTest, UnbalancedStateStackIsAnAssertionFailure)
{
    RecordingReader r;
    r.pushOnly = true;
    try {
        r.ParseBytes("<doc/>");
        FAIL() << "no exception";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Line(), 438);
    }
}

TEST(MixedSAXReaderTest, StopEndsTheParseWithoutTheStateCheck)
{
    RecordingReader r;
    r.stopAt = "second";
    r.pushOnly = true;
    EXPECT_NO_THROW(r.ParseBytes("<doc><first/><second><x/></second><third/></doc>"));
    EXPECT_EQ(r.events, (QStringList{"S:doc*", "S:first", "E:first", "S:second"}));
}

// Elements left open inside a kept subtree belong to their parents: the
// reader's destructor must free each exactly once (checked by the sanitizer).
TEST(MixedSAXReaderTest, StoppedInsideAKeptSubtree)
{
    RecordingReader r;
    r.keepNames = {"kept"};
    r.stopAt = "deep";
    r.ParseBytes("<doc><kept><a><b><deep><x/></deep></b></a></kept></doc>");
    EXPECT_EQ(r.events.last(), QStringLiteral("S:deep"));
}

TEST(MixedSAXReaderTest, HandlerExceptionPropagates)
{
    RecordingReader r;
    r.keepNames = {"kept"};
    r.throwAt = "b";
    EXPECT_THROW(r.ParseBytes("<doc><kept><a/><b/></kept></doc>"), std::runtime_error);
}

TEST(MixedSAXReaderTest, ParseErrorPropagates)
{
    RecordingReader r;
    r.keepNames = {"kept"};
    EXPECT_THROW(r.ParseBytes("<doc><kept><a>"), EXmlException);
}

TEST(MixedSAXReaderTest, ParsesSeveralStreamsInTurn)
{
    RecordingReader r;
    r.ParseBytes("<one/>");
    r.ParseBytes("<two><three/></two>");
    EXPECT_EQ(r.events, (QStringList{"S:one*", "E:one", "S:two*", "S:three", "E:three", "E:two"}));
}

TEST(SimpleXmlReaderTest, HandsTheRootOnceAtTheEnd)
{
    QStringList roots;
    TSimpleXmlReader reader([&](TSAXElement* root) {
        EXPECT_TRUE(root->IsDocumentElement());
        roots << Tree(root);
    });
    QByteArray xml = "<?xml version=\"1.0\"?><!--c--><cfg v=\"2\"><a>1</a><b><c k=\"x\"/></b></cfg>";
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(5);  // the parse rewinds
    reader.Parse(&buffer);
    EXPECT_EQ(roots, (QStringList{"cfg[v=2](a{1} b(c[k=x]))"}));
}

} // namespace
