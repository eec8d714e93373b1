/*
 * Checks TXmlTextReader against outside yardsticks: the node dump of xmllint, libxml2's own text
 * reader on the same bytes, and fixed expectations for errors and single calls. Documents come
 * from test data files or are built in memory, and go through a QIODevice into the reader, which
 * Read() moves from node to node. MoveToAttribute() turns the reader's current node into an
 * attribute and MoveToElement() turns it back. Two further helpers put pressure on the edges: a
 * device whose reads fail midway, and a probe that records file openings and connections while
 * documents name outside resources.
 */
#include "XmlTestSupport.h"

#include "common/xml/XmlLibrary.h"
#include "support/OnDemandLibraryChecks.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

class NodeStreamTest : public ::testing::TestWithParam<const char*> {};

// The parameter is a file name below the test data folder. DumpNodes() writes the format of
// xmllint's debug output, so the two dumps compare as plain text, without parsing either.
TEST_P(NodeStreamTest, MatchesXmllintNodeByNode)
{
    const QString path = TestDataPath(QString::fromLatin1(GetParam()));
    const ToolResult lint = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--debug"), path});
    // RunTool() leaves the exit code at -1 when the program does not start, so a machine without
    // xmllint fails here with its own cause and not as a difference between dumps.
    ASSERT_EQ(lint.exitCode, 0) << lint.err.constData();
    ASSERT_FALSE(lint.out.isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(DumpNodes(&file).toStdString(), lint.out.toStdString());

    // The same bytes from memory.
    QByteArray bytes = ReadTestFile(path);
    // This constructor makes the buffer work on the caller's array, so `bytes` has to outlive the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(DumpNodes(&buffer).toStdString(), lint.out.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Documents, NodeStreamTest,
                         ::testing::Values("namespaces.xml", "empty.xml", "entities.xml", "mixed.xml",
                                           "attributes.xml", "latin1.xml", "utf16.xml"));

// The buffer keeps its own QByteArray through setData(), so a temporary may be passed in. The
// reader gets only the raw pointer from get(), so the caller has to hold the returned buffer for
// as long as it reads.
std::unique_ptr<QBuffer> MemoryStream(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

TEST(XmlTextReaderTest, NullStreamRaises)
{
    try {
        TXmlTextReader reader(nullptr);
        FAIL() << "no exception";
    } catch (const EArgumentNullException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream"));
    }
}

TEST(XmlTextReaderTest, ReadAfterEndStaysFalse)
{
    auto stream = MemoryStream("<a/>");
    TXmlTextReader reader(stream.get());
    // "<a/>" is a single node: an empty element has no end element node, so the second Read() is
    // already at the end.
    ASSERT_TRUE(reader.Read());
    EXPECT_FALSE(reader.Read());
    EXPECT_FALSE(reader.Read());
    EXPECT_FALSE(reader.Read());
}

TEST(XmlTextReaderTest, StartsAtTheStreamPosition)
{
    auto stream = MemoryStream("garbage<r/>");
    // "garbage" is 7 bytes long, so the stream stands at "<r/>". A reader that rewound the stream
    // would meet text before the root and fail.
    stream->seek(7);
    TXmlTextReader reader(stream.get());
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetName(), QStringLiteral("r"));
}

TEST(XmlTextReaderTest, AttributesByIndex)
{
    QFile file(TestDataPath(QStringLiteral("attributes.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TXmlTextReader reader(&file);
    // Stops on the first "item" element without reading past it, because the name is tested before
    // the next Read() moves on.
    while (reader.Read() && !(reader.GetNodeType() == xntElement && reader.GetName() == QStringLiteral("item"))) {
    }
    ASSERT_TRUE(reader.GetHasAttributes());
    ASSERT_EQ(reader.GetAttributeCount(), 6);
    const QStringList names = {"a", "b", "c", "d", "e", "f"};
    // The tab, line feed and carriage return in "e" can only come from character references: XML
    // turns such characters written literally in an attribute value into spaces. "f" is present
    // but empty, which still counts as an attribute.
    const QStringList values = {"1", "two", "quote\"s", "  spaced   out  ", "tab\tlf\ncr\rend", ""};
    // Each step goes straight from one attribute to the next, with no MoveToElement() between
    // them; type, value and name all answer for the attribute then.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(reader.MoveToAttribute(i));
        EXPECT_EQ(reader.GetNodeType(), xntAttribute);
        EXPECT_EQ(reader.GetValue(), values[i]) << i;
        EXPECT_EQ(reader.GetName(), names[i]) << i;
    }
    EXPECT_TRUE(reader.MoveToElement());
    EXPECT_EQ(reader.GetName(), QStringLiteral("item"));
    // With six attributes the valid indexes are 0 to 5, so 6 is the first one out of range. The
    // check that follows shows that the reader still answers for the element after the exception.
    EXPECT_THROW(reader.MoveToAttribute(6), EArgumentOutOfRangeException);
    EXPECT_TRUE(reader.GetIsEmptyElement());
}

// The views show the same texts as the copies, node by node, attributes and
// non-ASCII texts included, and nothing where there is no text.
TEST(XmlTextReaderTest, ViewsMatchTheCopiedTexts)
{
    QBuffer in;
    in.setData(QByteArrayLiteral("<?xml version=\"1.0\"?><r k=\"\xC3\xA9t\xC3\xA9\" n=\"\"><t>na\xC3\xAFve &amp; \xE2\x82\xAC"
                                 "</t><e/><!--c--></r>"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TXmlTextReader reader(&in);
    // Both counters guard the comparisons below: had the loop ended early or skipped the
    // attributes, the views and copies would agree without having been tested.
    int nodes = 0;
    int attributes = 0;
    while (reader.Read()) {
        ++nodes;
        EXPECT_EQ(reader.GetNameView().toString(), reader.GetName()) << nodes;
        EXPECT_EQ(reader.GetValueView().toString(), reader.GetValue()) << nodes;
        // QString compares a null string equal to an empty one, so the comparison above cannot
        // tell "no value" from "empty value". This check can: n=\"\" must be empty, while an
        // element must have no value at all.
        EXPECT_EQ(reader.GetValueView().isNull(), reader.GetValue().isNull()) << nodes;
        if (reader.GetNodeType() != xntElement || !reader.GetHasAttributes())
            continue;
        const int count = reader.GetAttributeCount();
        for (int i = 0; i < count; ++i, ++attributes) {
            reader.MoveToAttribute(i);
            EXPECT_EQ(reader.GetNameView().toString(), reader.GetName()) << i;
            EXPECT_EQ(reader.GetValueView().toString(), reader.GetValue()) << i;
        }
        reader.MoveToElement();
    }
    EXPECT_EQ(attributes, 2);
    EXPECT_GE(nodes, 6);
}

TEST(XmlTextReaderTest, NamespaceDeclarationsAreAttributes)
{
    auto stream = MemoryStream(R"(<p:r xmlns:p="urn:p" p:a="1" b="2"/>)");
    TXmlTextReader reader(stream.get());
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetName(), QStringLiteral("p:r"));
    // One namespace declaration and two ordinary attributes make three; the declaration takes an
    // index like the others.
    ASSERT_EQ(reader.GetAttributeCount(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        reader.MoveToAttribute(i);
        names << reader.GetName();
    }
    EXPECT_EQ(names, (QStringList{"xmlns:p", "p:a", "b"}));
}

TEST(XmlTextReaderTest, ElementWithoutAttributes)
{
    auto stream = MemoryStream("<r></r>");
    TXmlTextReader reader(stream.get());
    ASSERT_TRUE(reader.Read());
    EXPECT_FALSE(reader.GetHasAttributes());
    EXPECT_EQ(reader.GetAttributeCount(), 0);
    EXPECT_THROW(reader.MoveToAttribute(0), EArgumentOutOfRangeException);
    // "<r></r>" has no content, yet it is not an empty element in the reader's sense: that flag
    // follows the "<r/>" notation. A separate end element node therefore comes next.
    EXPECT_FALSE(reader.GetIsEmptyElement());
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetNodeType(), xntEndElement);
}

// Every proper beginning of a document is an error, never a normal end.
TEST(XmlTextReaderTest, TruncatedDocumentsRaise)
{
    const QByteArray whole = ReadTestFile(TestDataPath(QStringLiteral("mixed.xml")));
    // The closing tag is 8 bytes long, so `complete` is the length up to the end of the root. A
    // missing tag gives -1 + 8 = 7, which the assertion below rejects along with a tag at the very
    // start.
    const qsizetype complete = whole.indexOf("</sheet>") + 8;
    ASSERT_GT(complete, 8);
    // The loop starts with the empty document and stops one byte short of the whole root, since a
    // text that ends with the closing tag is well formed.
    for (qsizetype len = 0; len < complete; ++len) {
        auto stream = MemoryStream(whole.left(len));
        // The reader is built inside the try block, so the error may come from the constructor or
        // from any Read(). A missing error is recorded without ending the test, and the remaining
        // lengths still run.
        try {
            TXmlTextReader reader(stream.get());
            while (reader.Read()) {
                reader.GetName();
                reader.GetValue();
            }
            ADD_FAILURE() << "no error for the first " << len << " bytes";
        } catch (const EXmlException& e) {
            EXPECT_FALSE(e.Message().isEmpty()) << len;
        }
    }
}

TEST(XmlTextReaderTest, InvalidDocumentsRaiseWithTheParsersMessage)
{
    // `fragment` is only a part of the expected message, so the test does not depend on the words
    // the reader or libxml2 puts around it.
    struct Case {
        QByteArray xml;
        const char* fragment;
    };
    const Case cases[] = {
        {"<a><b></a>", "mismatch"},
        {"<a x='1' x='2'/>", "redefined"},
        {"<a>&undefined;</a>", "not defined"},
        {"<a/><b/>", "Extra content"},
        {"<a>\x01</a>", "PCDATA invalid Char"},
        {"<a>\xC3\x28</a>", "not proper UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"nonsense\"?><a/>", "Unsupported encoding"},
        // A lone surrogate in UTF-16: libxml2 reports it only through its
        // generic error function.
        {QByteArray("\xFF\xFE<\0a\0>\0\0\xD8\0\0<\0/\0a\0>\0", 16), "encoder error"},
    };
    for (const Case& c : cases) {
        auto stream = MemoryStream(c.xml);
        try {
            TXmlTextReader reader(stream.get());
            while (reader.Read()) {
            }
            ADD_FAILURE() << "no error for " << c.xml.constData();
        } catch (const EXmlException& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.fragment))) << e.Message().toStdString();
        }
    }
}

// A stream whose reads fail after the first bytes.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray head, bool throws) : m_head(std::move(head)), m_throws(throws) {}

protected:
    // Hands out the head in pieces of at most maxSize bytes, and fails only once it is used up.
    // The failure takes one of two forms: a C++ exception thrown out of the read, or -1 together
    // with an error string, as QIODevice reports errors.
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_pos < m_head.size()) {
            const qint64 n = std::min<qint64>(maxSize, m_head.size() - m_pos);
            memcpy(data, m_head.constData() + m_pos, size_t(n));
            m_pos += n;
            return n;
        }
        if (m_throws) throw std::runtime_error("disk on fire");
        setErrorString(QStringLiteral("device gone"));
        return -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    // A sequential device has no size or position to ask for, so its end shows only through reads.
    bool isSequential() const override { return true; }

private:
    QByteArray m_head;
    bool m_throws;
    qint64 m_pos = 0;
};

void ReadAll(QIODevice* device)
{
    TXmlTextReader reader(device);
    while (reader.Read()) {
    }
}

TEST(XmlTextReaderTest, StreamExceptionCrossesLibxml2Unchanged)
{
    // The head is 9 bytes of tags and 10,000 of text, well formed as far as it goes. The failure
    // thus arrives in the middle of a text, and only the stream can be its cause.
    FailingDevice device(QByteArray("<root><a>") + QByteArray(10000, 'x'), true);
    // Without Unbuffered, QIODevice would read ahead into a buffer of its own; this way the
    // reader's requests reach readData() directly.
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    EXPECT_THROW(ReadAll(&device), std::runtime_error);
}

TEST(XmlTextReaderTest, StreamErrorRaises)
{
    FailingDevice device(QByteArray("<root><a>") + QByteArray(10000, 'x'), false);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    try {
        ReadAll(&device);
        FAIL() << "no exception";
    } catch (const EXmlException&) {
        FAIL() << "a stream error is not a parse error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("device gone"))) << e.Message().toStdString();
    }
}

// Watches a folder for any opening of a file and a local port for any
// connection, to prove that a document's outside references stay unread.
class OutsideAccessProbe {
public:
    explicit OutsideAccessProbe(const QString& folder)
    {
        // Non-blocking, so that FileOpened() returns at once when nothing has happened instead of
        // waiting for an event.
        m_inotify = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(m_inotify, folder.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
        // Non-blocking for the same reason: accept() in Connected() must not wait for a client
        // that, in a passing test, never comes.
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, which getsockname() reads back below. Tests
        // running side by side thus do not compete for a fixed number.
        addr.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // From here on the system completes connections by itself and queues them, so Connected()
        // can be asked after the parse, with no thread accepting in the meantime.
        listen(m_listen, 4);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~OutsideAccessProbe()
    {
        close(m_inotify);
        close(m_listen);
    }
    int Port() const { return m_port; }
    bool FileOpened() const
    {
        char buf[4096];
        // Reading takes the events out of the queue, so a later call does not report them again.
        // With no events the read fails and the result is false.
        return read(m_inotify, buf, sizeof buf) > 0;
    }
    bool Connected() const
    {
        // Takes one waiting connection from the queue and closes it; a negative result means that
        // none was waiting.
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0) return false;
        close(fd);
        return true;
    }

private:
    int m_inotify = -1;
    int m_listen = -1;
    int m_port = 0;
};

// Real files for a document to refer to, in a temporary folder that is removed with this object.
// Each holds something that would show in the parsed result if it were loaded: a default attribute
// in the DTD, and the word LOADED in the entity.
struct ExternalDocs {
    QTemporaryDir dir;
    QString dtdPath, entityPath;

    // Both files are closed when the constructor ends. A probe has to be created after this
    // object, or the openings made here would count as accesses by the parser.
    ExternalDocs()
    {
        dtdPath = dir.filePath(QStringLiteral("ext.dtd"));
        entityPath = dir.filePath(QStringLiteral("ext.ent"));
        QFile dtd(dtdPath);
        dtd.open(QIODevice::WriteOnly);
        dtd.write("<!ATTLIST doc def CDATA \"fromdtd\">\n<!ENTITY inner \"from the DTD\">\n");
        QFile ent(entityPath);
        ent.open(QIODevice::WriteOnly);
        ent.write("LOADED");
    }

    // The DTD is named by a file URL and the entity by a plain path, so both ways of naming a
    // local file are covered. Passing both paths to one arg() call keeps a "%" sequence in the
    // first from being replaced by the second.
    QByteArray LocalDoc() const
    {
        return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"file://%1\" [\n"
                              "<!ENTITY ext SYSTEM \"%2\">\n]>\n<doc>&ext;</doc>\n")
            .arg(dtdPath, entityPath)
            .toUtf8();
    }

    // Both references hold %1, and a single arg() fills in the port at each of them.
    static QByteArray WebDoc(int port)
    {
        return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"http://127.0.0.1:%1/ext.dtd\" [\n"
                              "<!ENTITY web SYSTEM \"http://127.0.0.1:%1/ext.ent\">\n]>\n<doc>&web;</doc>\n")
            .arg(port)
            .toUtf8();
    }
};

TEST(XmlTextReaderTest, ExternalDtdAndEntitiesLoadNothing)
{
    ExternalDocs docs;
    ASSERT_TRUE(docs.dir.isValid());
    OutsideAccessProbe probe(docs.dir.path());
    for (const QByteArray& xml : {docs.LocalDoc(), ExternalDocs::WebDoc(probe.Port())}) {
        auto stream = MemoryStream(xml);
        TXmlTextReader reader(stream.get());
        QStringList seen;
        while (reader.Read()) {
            if (reader.GetNodeType() == xntElement) {
                // The DTD gives "doc" a default attribute, \"def\"; a count of 0 shows that the
                // declaration was not applied.
                EXPECT_EQ(reader.GetAttributeCount(), 0);
            }
            // Names and values of all nodes are collected, so the entity's text would be found
            // wherever it surfaced.
            seen << QString::number(reader.GetNodeType()) + reader.GetName() + reader.GetValue();
        }
        EXPECT_FALSE(seen.join(u'|').contains(QLatin1String("LOADED"))) << seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(probe.FileOpened());
    EXPECT_FALSE(probe.Connected());
}

// The loader is process-wide: even a caller that asks libxml2 to load DTDs
// and substitute entities gets nothing from outside.
TEST(XmlTextReaderTest, LoaderRefusesEvenWhenLoadingIsAskedFor)
{
    InitXmlLibrary();
    ExternalDocs docs;
    OutsideAccessProbe probe(docs.dir.path());
    for (const QByteArray& xml : {docs.LocalDoc(), ExternalDocs::WebDoc(probe.Port())}) {
        // DTDLOAD, DTDATTR and NOENT ask for the external DTD, its default attributes and the
        // entities' contents. The last two flags only silence messages. Whether a document results
        // does not matter here, as the probe alone decides, so a null result is accepted.
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "", nullptr,
                                      XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOENT |
                                          XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (doc != nullptr) xmlFreeDoc(doc);
    }
    EXPECT_FALSE(probe.FileOpened());
    EXPECT_FALSE(probe.Connected());
}

// libxml2 is loaded by the first call into it, whichever it is: the loader
// that loads nothing is in force before that call parses anything.
TEST(XmlTextReaderTest, FirstCallOfAnyKindParsesWithTheLoaderThatLoadsNothing)
{
    ExternalDocs docs;
    OutsideAccessProbe probe(docs.dir.path());
    const QByteArray xml = docs.LocalDoc();
    // No InitXmlLibrary() comes before this call, unlike in the test above: creating a parser
    // context has to be enough to put the loader in force.
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    ASSERT_NE(ctxt, nullptr);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, xml.constData(), int(xml.size()), "", nullptr,
                                      XML_PARSE_DTDLOAD | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc != nullptr) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    EXPECT_FALSE(probe.FileOpened());
    ExpectLoadsWithEveryEntryPoint(Libxml2(), "xmlFreeDoc", reinterpret_cast<void*>(&xmlFreeDoc));
}

TEST(XmlTextReaderTest, EncodingsReadTheSame)
{
    auto text = [](const char* name) {
        QFile file(TestDataPath(QString::fromLatin1(name)));
        file.open(QIODevice::ReadOnly);
        TXmlTextReader reader(&file);
        QString all;
        while (reader.Read()) {
            // Only text nodes are joined, so whitespace nodes between elements do not affect the
            // comparison.
            if (reader.GetNodeType() == xntText) all += reader.GetValue();
        }
        return all;
    };
    EXPECT_EQ(text("latin1.xml"), QStringLiteral(u"naïve à la carte"));
    // U+1D11E lies beyond the basic plane and takes a surrogate pair in UTF-16, so this file also
    // checks that both halves survive the way through libxml2's UTF-8.
    EXPECT_EQ(text("utf16.xml"), QStringLiteral(u"naïve à la carte \U0001D11E"));
}

// Every node as one line: type, name, value, empty flag, then each attribute's
// name and value. The value keeps the difference between none and empty.
QString NodeLine(int type, const QString& name, const QString& value, bool empty)
{
    // Both walks build their lines here, so lines differ only where the readers do. The type is
    // written as a number, which requires the reader's node types to have the values of libxml2's.
    return QString::number(type) + u'|' + name + u'|' + (value.isNull() ? QStringLiteral("(none)") : value) +
           u'|' + (empty ? u'1' : u'0');
}

QString AttributeText(const QString& name, const QString& value)
{
    return u'|' + name + u'=' + (value.isNull() ? QStringLiteral("(none)") : value);
}

QStringList WalkOurs(const QByteArray& doc)
{
    QBuffer in;
    in.setData(doc);
    in.open(QIODevice::ReadOnly);
    TXmlTextReader reader(&in);
    QStringList lines;
    while (reader.Read()) {
        const TXmlReaderNodeType type = reader.GetNodeType();
        // The flag, like the name and value below, is taken while the reader stands on the
        // element, before the attribute loop moves it away.
        const bool empty = type == xntElement && reader.GetIsEmptyElement();
        QString line = NodeLine(type, reader.GetName(), reader.GetValue(), empty);
        if (type == xntElement && reader.GetHasAttributes()) {
            const int count = reader.GetAttributeCount();
            for (int i = 0; i < count; ++i) {
                reader.MoveToAttribute(i);
                line += AttributeText(reader.GetName(), reader.GetValue());
            }
            reader.MoveToElement();
        }
        lines << line;
    }
    return lines;
}

QString LibText(const xmlChar* text)
{
    // A null pointer becomes a null QString and an empty text an empty one, which keeps the
    // "(none)" mark meaningful on this side of the comparison.
    return text != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// libxml2's own text reader on the same bytes, with its default options.
QStringList WalkLibxml2(const QByteArray& doc)
{
    InitXmlLibrary();
    // Options of 0 leave entity substitution off, so entity references in content show up as nodes
    // of their own, and the reader under test has to report them likewise.
    xmlTextReaderPtr reader = xmlReaderForMemory(doc.constData(), int(doc.size()), "", nullptr, 0);
    QStringList lines;
    // 1 means that a node was read; 0 at the end and -1 on an error both end the walk.
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const bool empty = type == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader) == 1;
        QString line = NodeLine(type, LibText(xmlTextReaderConstName(reader)),
                                LibText(xmlTextReaderConstValue(reader)), empty);
        if (type == XML_READER_TYPE_ELEMENT && xmlTextReaderHasAttributes(reader) == 1) {
            const int count = xmlTextReaderAttributeCount(reader);
            for (int i = 0; i < count; ++i) {
                xmlTextReaderMoveToAttributeNo(reader, i);
                line += AttributeText(LibText(xmlTextReaderConstName(reader)), LibText(xmlTextReaderConstValue(reader)));
            }
            xmlTextReaderMoveToElement(reader);
        }
        lines << line;
    }
    xmlFreeTextReader(reader);
    return lines;
}

// Letters of the alphabet in a circle, starting `shift` places after \"a\": Letters(3, 25) is
// \"zab\". Another shift gives another text of the same length.
QByteArray Letters(int length, int shift)
{
    QByteArray out;
    for (int i = 0; i < length; ++i) out += char('a' + (i + shift) % 26);
    return out;
}

// Texts and attribute values of every length around the sizes the reader or
// libxml2 may treat apart (a few bytes, a machine word, two words), short
// values repeated, alike but for their last byte, and non-ASCII.
QByteArray TextsOfEveryLength()
{
    QByteArray doc = "<r>";
    for (int len = 1; len <= 40; ++len) {
        // For len = 3 this is \"def\", with \"efg\" as the second attribute. The element after it
        // has \"de\" and an accented letter: still 3 characters, but 4 bytes in UTF-8, so byte and
        // character lengths part.
        const QByteArray text = Letters(len, len);
        doc += "<t v=\"" + text + "\" w=\"" + Letters(len, len + 1) + "\">" + text + "</t>";
        doc += "<t v=\"" + text + "\">" + text.left(len - 1) + "\xC3\xA9</t>";
    }
    // The first two values differ only in their eighth and last character, the next two are one
    // longer and one shorter with the same beginning, and the first then returns. A comparison by
    // prefix or by length alone would mix them up.
    doc += "<u v=\"12345678\"/><u v=\"12345679\"/><u v=\"123456789\"/><u v=\"1234567\"/><u v=\"12345678\"/>";
    doc += "<u v=\"\xC3\xA9\"/><u v=\"a\xC3\xA9\"/><u v=\"\xE2\x82\xAC\"/><u v=\"a&amp;b\"/><u v=\"&lt;\"/><u v=\"&#65;\"/>";
    doc += "<u v=\"\"/><u v=\" \"/><e></e><e/>";
    // Characters beyond the basic plane (two UTF-16 units) and ASCII runs of
    // a word or more between accented letters, at every offset in a word.
    for (int lead = 0; lead <= 9; ++lead) {
        // The run before the wide character grows from 0 to 9 letters, which moves it over every
        // offset within an 8-byte word. The texts below use the highest and the lowest code point
        // beyond the basic plane, U+10FFFF and U+10000.
        const QByteArray run = Letters(lead, lead);
        doc += "<u v=\"" + run + "\xF0\x9F\x98\x80" + run + "\xC3\xA9" + Letters(17, lead) + "\xE2\x82\xAC\"/>";
        doc += "<t>\xF4\x8F\xBF\xBF" + run + "\xF0\x90\x80\x80</t>";
    }
    doc += "<t>&amp;</t><t>a&amp;</t><t>&#x20AC;1</t><t> </t><t>\n  </t><t>  x  </t></r>";
    return doc;
}

// More distinct short values than any table of recent ones can hold, in two
// orders, so that entries are replaced and found again.
QByteArray ManyShortValues()
{
    QByteArray doc = "<r>";
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3000; ++i) {
            // 7919 shares no factor with 3000, so the second pass meets each number once in a
            // scattered order: 0, 1919, 838 and so on. The largest product, about 23.7 million,
            // fits an int.
            const int n = pass == 0 ? i : (i * 7919) % 3000;
            // The attributes repeat at different rates: \"s\" has 3000 distinct values, \"x\" has
            // 97 and \"t\" only two. Values seldom seen and values seen constantly thus alternate.
            doc += "<c s=\"" + QByteArray::number(n) + "\" t=\"" + (n % 3 == 0 ? "str" : "n") + "\" x=\"x" +
                   QByteArray::number(n % 97) + "\"><v>" + QByteArray::number(n * 1.5, 'g', 12) + "</v></c>";
        }
    }
    return doc + "</r>";
}

// Nodes of every kind, with entity and character references in texts and
// attributes, namespaces and a document type.
QByteArray EveryKind()
{
    // The entity is declared inside the document, so it needs no loading. It is used twice in one
    // text and once in an attribute, where the reference has to end up as part of the value.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"ent\">]>\n"
           "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\" p:k=\"1\">\n"
           "  <p:q a=\"&e;\" b=\"x&#10;y\">&e; and &e;</p:q>\n"
           "  <![CDATA[a <b> c]]><!--note--><?pi data?>\n"
           "  <s xml:space=\"preserve\">   </s>\n</r>\n";
}

// Nodes long and short crossing the edges of the chunks libxml2 pulls from
// the stream and pushes to its parser.
QByteArray AcrossChunks()
{
    QByteArray doc = "<r>";
    for (int i = 0; i < 1500; ++i) {
        // 37 shares no factor with 300, so the 1500 elements run through every length from 1 to
        // 300 five times. For i = 1 the text has 38 letters, the attribute \"v\" 16 and the tail
        // after the ampersand 4; a tail may also be empty.
        const int len = 1 + (i * 37) % 300;
        doc += "<t i=\"" + QByteArray::number(i) + "\" v=\"" + Letters(len % 23 + 1, i) + "\">" + Letters(len, i) +
               "&amp;" + Letters(len % 17, i + 3) + "</t>";
    }
    return doc + "</r>";
}

struct WalkCase {
    const char* name;
    // A function rather than the bytes, so each document is built when its test runs and not when
    // the tests are registered.
    QByteArray (*doc)();
};

// Without this, a failing test would show its parameter as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class SameWalkAsLibxml2Test : public ::testing::TestWithParam<WalkCase> {};

// Node for node, the texts are exactly those of libxml2's own text reader on
// the same bytes (whatever the reader keeps or shares to spare copies).
TEST_P(SameWalkAsLibxml2Test, EveryNodeNameValueAndAttribute)
{
    const QByteArray doc = GetParam().doc();
    const QStringList expected = WalkLibxml2(doc);
    // Guards against two walks that agree because neither got anywhere.
    ASSERT_GT(expected.size(), 5);
    const QStringList ours = WalkOurs(doc);
    // The sizes have to match before the loop indexes both lists. The loop then stops at the first
    // differing node, as those after it would mostly repeat the same difference.
    ASSERT_EQ(ours.size(), expected.size());
    for (qsizetype i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i].toStdString(), expected[i].toStdString()) << i;
}

// The names become parts of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Documents, SameWalkAsLibxml2Test,
                         ::testing::Values(WalkCase{"TextsOfEveryLength", TextsOfEveryLength},
                                           WalkCase{"ManyShortValues", ManyShortValues},
                                           WalkCase{"EveryKind", EveryKind},
                                           WalkCase{"AcrossChunks", AcrossChunks}),
                         [](const auto& info) { return std::string(info.param.name); });

// A value read again is the same text however often it comes back, and
// changing a copy changes nothing that the reader hands out later.
TEST(XmlTextReaderTest, RepeatedValuesStayIndependent)
{
    QBuffer in;
    in.setData(QByteArrayLiteral("<r><c s=\"7\"/><c s=\"7\"/><c s=\"7\"/></r>"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TXmlTextReader reader(&in);
    QStringList values;
    while (reader.Read()) {
        if (reader.GetNodeType() != xntElement || !reader.GetHasAttributes()) continue;
        // The next Read() starts from this attribute, with no MoveToElement() before it, and still
        // has to reach the next element.
        reader.MoveToAttribute(0);
        QString value = reader.GetValue();
        values << value;
        // Turns the local copy into \"9x\" after the list has taken its own. If the reader handed
        // out storage it uses again for an equal value, the next element would show \"9x\" instead
        // of \"7\".
        value += u'x';
        value[0] = u'9';
    }
    EXPECT_EQ(values, QStringList({"7", "7", "7"}));
}

} // namespace
