// The information of an exported PDF added after the engine's pages, as an
// update at the file's end: which sources are updated so (the last
// cross-reference section a classic table with its trailer) and which go
// through qpdf's pass, and both ways writing the same information, read back
// by qpdf and poppler.

#include "support/print/PdfTools.h"
#include "support/spreadsheet/PrintFixture.h"
#include "spreadsheet/print/dxPSPdf.h"
#include "spreadsheet/print/dxPSPdfUpdate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

class PdfUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set-up installs both: without them these checks fail rather than pass unseen.
        ASSERT_TRUE(HaveTools({QStringLiteral("qpdf"), QStringLiteral("pdfinfo"), QStringLiteral("pdftotext")}))
            << "qpdf and poppler-utils are needed (./setup.sh installs them)";
        ASSERT_TRUE(dir.isValid());
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The pages the engine draws for a small sheet of `rows` rows.
    static QByteArray EnginePages(int rows = 30)
    {
        TPrintFixture f;
        BuildShowcase(f, rows, 3);
        TdxComponentPrinter printer;
        printer.ShowProgress = false;
        f.AddLink(printer);
        return printer.RenderPDF();
    }
    QTemporaryDir dir;
};

QByteArray N(qint64 n) { return QByteArray::number(n); }

// A document of one empty page written by hand, then updated section by
// section as other programs update theirs.
class THandMadePdf {
public:
    THandMadePdf()
    {
        Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    }
    void Object(int number, const QByteArray& body)
    {
        m_new[number] = m_bytes.size();
        m_highest = std::max(m_highest, number);
        m_bytes += N(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    // The objects written since the last section in a classic table and its trailer.
    void Table(const QByteArray& trailer = {})
    {
        const qint64 at = m_bytes.size();
        m_bytes += "xref\n";
        if (m_previous < 0)
            m_bytes += "0 1\n0000000000 65535 f \n";
        for (const auto& [number, place] : m_new)
            m_bytes += N(number) + " 1\n" + N(place).rightJustified(10, '0') + " 00000 n \n";
        m_bytes += "trailer\n<< /Size " + N(m_highest + 1) + " /Root 1 0 R" + Prev() + trailer + " >>\n";
        End(at);
    }
    // The same in a cross-reference stream, object `number`.
    void Stream(int number) { End(StreamObject(number)); }
    // A stream of the objects so far beside a classic table that names it.
    void Hybrid(int number)
    {
        const qint64 stream = StreamObject(number);
        Table(" /XRefStm " + N(stream));
    }
    void SetStartXref(qint64 at)
    {
        m_bytes.truncate(m_bytes.lastIndexOf("startxref"));
        m_bytes += "startxref\n" + N(at) + "\n%%EOF\n";
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray Prev() const { return m_previous < 0 ? QByteArray() : " /Prev " + N(m_previous); }
    qint64 StreamObject(int number)
    {
        const qint64 at = m_bytes.size();
        m_new[number] = at;
        m_highest = std::max(m_highest, number);
        QByteArray index, data;
        for (const auto& [n, place] : m_new) {
            index += N(n) + " 1 ";
            data += char(1);
            for (int shift = 24; shift >= 0; shift -= 8)
                data += char((place >> shift) & 0xFF);
            data += char(0);
        }
        m_bytes += N(number) + " 0 obj\n<< /Type /XRef /Size " + N(m_highest + 1) + " /W [1 4 1] /Index [" + index +
                   "] /Root 1 0 R" + Prev() + " /Length " + N(data.size()) + " >>\nstream\n" + data +
                   "\nendstream\nendobj\n";
        return at;
    }
    void End(qint64 at)
    {
        m_bytes += "startxref\n" + N(at) + "\n%%EOF\n";
        m_previous = at;
        m_new.clear();
    }

    QByteArray m_bytes = "%PDF-1.5\n";
    std::map<int, qint64> m_new;
    int m_highest = 0;
    qint64 m_previous = -1;
};

} // namespace

// Each source is either updated at its end (its bytes kept, the update read
// by qpdf without a word and by poppler) or handed to qpdf's pass, which
// writes the file anew. Only a last section that is a classic table with its
// own trailer is updated: startxref is followed to it whatever the file says
// elsewhere, so a file whose last update is a cross-reference stream (an
// older classic trailer a few bytes before it) goes to qpdf too.
TEST_F(PdfUpdate, EachSourceIsUpdatedCleanlyOrHandedToQpdf)
{
    enum TWay { Updated, Rewritten, RewrittenOrRefused };
    const QByteArray engine = EnginePages();
    ASSERT_FALSE(engine.isEmpty());
    int code = -1;
    const QString engineFile = Write(QStringLiteral("engine.pdf"), engine);
    const QString streamedFile = dir.filePath(QStringLiteral("streamed.pdf"));
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), engineFile, streamedFile}, &code);
    ASSERT_EQ(code, 0);
    TdxPSPDFExportOptions first;
    first.Title = QStringLiteral("First");
    first.Author = QStringLiteral("Somebody");
    const QString once = dir.filePath(QStringLiteral("once.pdf"));
    dxPSFinishPDFFile(engineFile, once, first);
    THandMadePdf plain;
    plain.Table();
    THandMadePdf otherUpdate = plain;
    otherUpdate.Object(4, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone >>");
    otherUpdate.Table();
    THandMadePdf hybrid = plain;
    hybrid.Object(4, "<< /Marker (hybrid) >>");
    hybrid.Hybrid(5);
    THandMadePdf lastInStream = plain;
    lastInStream.Object(4, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseNone >>");
    lastInStream.Stream(5);
    THandMadePdf pastTheEnd = plain;
    pastTheEnd.SetStartXref(plain.Bytes().size() + 100);
    THandMadePdf atAnObject = plain;
    atAnObject.SetStartXref(plain.Bytes().indexOf("2 0 obj"));
    const struct {
        const char* name;
        QByteArray source;
        TWay way;
    } cases[] = {
        {"the engine's pages", engine, Updated},
        {"no information", plain.Bytes(), Updated},
        {"an update of ours", Bytes(once), Updated},
        {"an update of another program", otherUpdate.Bytes(), Updated},
        {"a hybrid file", hybrid.Bytes(), Rewritten},
        {"cross-references in a stream", Bytes(streamedFile), Rewritten},
        {"a last update in a stream", lastInStream.Bytes(), Rewritten},
        {"startxref past the end", pastTheEnd.Bytes(), Rewritten},
        {"startxref at an object", atAnObject.Bytes(), Rewritten},
        {"a truncated file", engine.left(engine.size() / 2), RewrittenOrRefused},
        {"a file cut before its end-of-file mark", engine.left(engine.size() - 12), RewrittenOrRefused},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = Write(QStringLiteral("source%1.pdf").arg(n), c.source);
        const QString target = dir.filePath(QStringLiteral("target%1.pdf").arg(n++));
        TdxPSPDFExportOptions options;
        options.Title = QStringLiteral("Budget (2026)");
        options.Keywords = QStringLiteral("k\u00e9 <1>");
        try {
            dxPSFinishPDFFile(source, target, options);
        } catch (const Exception& e) {
            EXPECT_EQ(c.way, RewrittenOrRefused) << e.Message().toStdString();
            continue;
        }
        const QByteArray written = Bytes(target);
        EXPECT_EQ(written.startsWith(c.source), c.way == Updated);
        const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), target}, &code);
        // 0: no error and no warning.
        EXPECT_EQ(code, 0) << check.toStdString();
        EXPECT_EQ(Info(target, QStringLiteral("Title")), options.Title);
        EXPECT_EQ(Info(target, QStringLiteral("Keywords")), options.Keywords);
        if (c.way == Updated) {
            EXPECT_FALSE(Info(target, QStringLiteral("Pages")).isEmpty());
            EXPECT_EQ(Info(target, QStringLiteral("Pages")), Info(source, QStringLiteral("Pages")));
        }
    }
}

// Without security the information is added after the pages as the engine
// wrote them, whatever its characters: what was set is read back, the rest
// of the engine's information stays, the file checks, and its pages and their
// text are those of the pages drawn. A file that ends otherwise (its
// cross-references in a stream) is finished by qpdf with the same result.
TEST_F(PdfUpdate, InformationAddedAfterThePagesReadsBackWhateverItsCharacters)
{
    const QString raw = Write(QStringLiteral("raw.pdf"), EnginePages(60));
    const QString streamed = dir.filePath(QStringLiteral("streamed.pdf"));
    int code = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), raw, streamed}, &code);
    ASSERT_EQ(code, 0);
    const QString rawText = RunTool(QStringLiteral("pdftotext"), {raw, QStringLiteral("-")});
    ASSERT_FALSE(rawText.trimmed().isEmpty());
    const QString pages = Info(raw, QStringLiteral("Pages"));
    const QString producer = Info(raw, QStringLiteral("Producer"));
    const struct {
        const char* name;
        QString title, author, keywords;
    } cases[] = {
        {"plain", QStringLiteral("Budget 2026"), QStringLiteral("Author"), QStringLiteral("k1 k2")},
        {"delimiters", QStringLiteral("(a) \\ <b> [c] /d %e"), QStringLiteral("a)b(c"), QStringLiteral(">>trailer<<")},
        {"beyond one unit", QStringLiteral("Ünïcödé 🇫🇷👍🏽"), QStringLiteral("نامه‌ها"), QStringLiteral("日本語\\line")},
    };
    for (const QString& source : {raw, streamed}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " from " << QFileInfo(source).fileName().toStdString());
            TdxPSPDFExportOptions options;
            options.Title = c.title;
            options.Author = c.author;
            options.Keywords = c.keywords;
            const QString pdf = dir.filePath(QStringLiteral("finished.pdf"));
            QFile::remove(pdf);
            dxPSFinishPDFFile(source, pdf, options);
            RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(Info(pdf, QStringLiteral("Encrypted")), QStringLiteral("no"));
            EXPECT_EQ(Info(pdf, QStringLiteral("Title")), c.title);
            EXPECT_EQ(Info(pdf, QStringLiteral("Author")), c.author);
            EXPECT_EQ(Info(pdf, QStringLiteral("Keywords")), c.keywords);
            EXPECT_EQ(Info(pdf, QStringLiteral("Creator")), QStringLiteral("HXClient"));
            EXPECT_EQ(Info(pdf, QStringLiteral("Producer")), producer);
            EXPECT_EQ(Info(pdf, QStringLiteral("Pages")), pages);
            EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}), rawText);
            if (source == raw) {
                // The pages are the engine's bytes, unchanged.
                QFile a(raw), b(pdf);
                ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
                const QByteArray before = a.readAll();
                EXPECT_TRUE(b.readAll().startsWith(before));
            }
        }
    }
}

namespace {

// The document's information as qpdf reads it (with `password`): each key's text.
std::map<QString, QString> InformationRead(const QString& pdf, const QString& password = {})
{
    int code = -1;
    const QString json = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"),
                                                          QStringLiteral("--password=") + password, pdf},
                                 &code);
    EXPECT_EQ(code, 0);
    const QJsonObject objects = QJsonDocument::fromJson(json.toUtf8()).object()["qpdf"].toArray().at(1).toObject();
    const QString info = objects["trailer"].toObject()["value"].toObject()["/Info"].toString();
    const QJsonObject dictionary = objects[QStringLiteral("obj:") + info].toObject()["value"].toObject();
    std::map<QString, QString> read;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        read[it.key()] = it.value().toString();
    return read;
}

} // namespace

// The update at the file's end and qpdf's pass (an encrypted export) write
// the same information, whatever the text: a NUL inside it is kept (qpdf was
// handed a C string, cut there), a lone half of a pair of units, from a
// dialog field or a document, becomes U+FFFD (written raw, it made a string
// readers read apart), and pairs stay whole.
TEST_F(PdfUpdate, BothWaysWriteTheSameValidInformation)
{
    const QString pages = Write(QStringLiteral("pages.pdf"), EnginePages());
    const QChar high(0xD83D), low(0xDC4D);
    const struct {
        const char* name;
        QString value, read;
    } cases[] = {
        {"a NUL inside", QStringLiteral("before") + QChar(0) + QStringLiteral("after"),
         QStringLiteral("before") + QChar(0) + QStringLiteral("after")},
        {"a lone high half", QStringLiteral("a") + high + QStringLiteral("b"), QStringLiteral("a\uFFFDb")},
        {"a lone low half at the end", QStringLiteral("ab") + low, QStringLiteral("ab\uFFFD")},
        {"halves the wrong way round", QString(low) + high, QStringLiteral("\uFFFD\uFFFD")},
        {"a whole pair", QString(high) + low + QStringLiteral(" ok"), QString(high) + low + QStringLiteral(" ok")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TdxPSPDFExportOptions options;
        options.Author = c.value;
        options.Subject = QStringLiteral("kept");
        const QString appended = dir.filePath(QStringLiteral("appended%1.pdf").arg(n));
        dxPSFinishPDFFile(pages, appended, options);
        options.Security.Enabled = true;
        options.Security.UserPassword = QStringLiteral("user");
        options.Security.OwnerPassword = QStringLiteral("owner");
        const QString encrypted = dir.filePath(QStringLiteral("encrypted%1.pdf").arg(n++));
        dxPSFinishPDFFile(pages, encrypted, options);
        const std::map<QString, QString> plainRead = InformationRead(appended);
        const std::map<QString, QString> encryptedRead = InformationRead(encrypted, QStringLiteral("user"));
        EXPECT_EQ(plainRead.at(QStringLiteral("/Author")), QStringLiteral("u:") + c.read);
        EXPECT_EQ(encryptedRead.at(QStringLiteral("/Author")), QStringLiteral("u:") + c.read);
        EXPECT_EQ(plainRead.at(QStringLiteral("/Subject")), QStringLiteral("u:kept"));
        EXPECT_EQ(encryptedRead.at(QStringLiteral("/Subject")), QStringLiteral("u:kept"));
        EXPECT_EQ(dxPSPdfInformationText(c.value), c.read);
        // Poppler reads what qpdf reads.
        EXPECT_EQ(Info(appended, QStringLiteral("Author")), c.read);
        EXPECT_EQ(Info(encrypted, QStringLiteral("Author"), {QStringLiteral("-upw"), QStringLiteral("user")}), c.read);
    }
}
