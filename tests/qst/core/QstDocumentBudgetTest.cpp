// One budget for what a document holds: every reader charges what it counts,
// so that parts each within their own bound are refused together, naming
// what fills the document, before what they would take is spent; a large
// document within it loads; and a list far past its bound is counted in the
// part's text and refused before any of it is built.

#include "QstTestSupport.h"
#include "support/qst/QstxHostile.h"

#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <QStringList>

namespace {

class QstDocumentBudgetTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        TOperatorCharTable::Initialize();
    }
    // Loads `archive` under a budget of `capacity` bytes.
    bool Load(TQuestionnaire& q, const QByteArray& archive, int64_t capacity, QString& message)
    {
        TQstArchiveLimits limits;
        limits.MaxDocumentBytes = capacity;
        reader = std::make_unique<TQstReader>(q, false, limits);
        return reader->LoadFromStream(archive, message);
    }
    std::unique_ptr<TQstReader> reader;
};

QByteArray Row(int row, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(row) + "\">" + cells + "</row>";
}

// `sheets` sheets, the first holding `texts` texts of `length` letters.
QByteArray SheetsAndTexts(int sheets, int texts, int length)
{
    QStringList names{QStringLiteral("Q1")};
    for (int i = 1; i < sheets; ++i)
        names << QStringLiteral("S%1").arg(i);
    QByteArray rows;
    for (int r = 1; r <= texts; ++r)
        rows += Row(r, "<c c=\"1\"><v t=\"3\">" + QstxHostile::ProseLetters(length, uint32_t(r)) + "</v></c>");
    QstxBuilder archive;
    archive.Sheets(names);
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows>" + rows + "</rows></sheet>";
    return archive.Pack();
}

// `sheets` sheets and `comments` comments of `length` letters each.
QByteArray SheetsAndComments(int sheets, int comments, int length)
{
    QStringList names{QStringLiteral("Q1")};
    for (int i = 1; i < sheets; ++i)
        names << QStringLiteral("S%1").arg(i);
    QstxBuilder archive;
    archive.Sheets(names);
    archive.Parts["tables.xml"] = "<tables><comments>" + QByteArray("<c/>").repeated(comments) + "</comments></tables>";
    for (int i = 0; i < comments; ++i)
        archive.Extra.push_back({"comments/" + QByteArray::number(i) + ".rtf", QstxHostile::ProseLetters(length, uint32_t(i))});
    return archive.Pack();
}

// `styles` styles and a `side` x `side` picture on the first sheet.
QByteArray StylesAndPicture(int styles, int side)
{
    QstxBuilder archive;
    archive.Parts["styles.xml"] = QstxHostile::StylesPart(1, styles);
    archive.Extra.push_back({"medias/p.png", QstxHostile::BlankPng(side, side)});
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><pictures>" + QstxHostile::PictureElement("../medias/p.png") + "</pictures></sheet>";
    return archive.Pack();
}

// `merges` merged areas of 2 x 2 cells from column `first` on, then
// `sources` data sources down column `column` from row 1001.
QByteArray MergesAndSourcesXml(int merges, int first, int sources, const QByteArray& column)
{
    QByteArray xml = "<merges>";
    for (int i = 0; i < merges; ++i) {
        const int col = first + (i % 2000) * 2, row = 1 + (i / 2000) * 2;
        xml += "<m r=\"" + QByteArray::number(col) + "," + QByteArray::number(row) + "," + QByteArray::number(col + 1)
               + "," + QByteArray::number(row + 1) + "\"/>";
    }
    xml += "</merges><datasources>";
    for (int i = 0; i < sources; ++i)
        xml += "<d c=\"" + column + QByteArray::number(1001 + i) + "\" t=\"2\" v=\"Q1!A1:A4\"/>";
    return xml + "</datasources>";
}

QByteArray MergesAndDataSources(int merges, int sources)
{
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = "<sheet>" + MergesAndSourcesXml(merges, 1, sources, "A") + "</sheet>";
    return archive.Pack();
}

TEST_F(QstDocumentBudgetTest, PartsWithinTheirBoundsAreRefusedTogetherNamingWhatFillsTheDocument)
{
    struct TCase {
        const char* Name;
        QByteArray Archive;
        int64_t Capacity;
        // What the message names, in French and in English.
        QStringList French, English;
    };
    const TCase cases[] = {
        // 300 sheets, and texts refused at the third million characters.
        {"sheets and texts", SheetsAndTexts(300, 3, 1000000), int64_t(8) << 20,
         {QStringLiteral("les 8 Mo qu'un questionnaire"), QStringLiteral("caractères de texte : 3000000 (6 Mo) ; "
                                                                         "feuilles : 300 (")},
         {QStringLiteral("the 8 MB a questionnaire"), QStringLiteral("characters of text: 3000000 (6 MB); sheets: 300 (")}},
        // Refused from the picture's header, before it is decoded.
        {"styles and a picture", StylesAndPicture(4096, 1000), int64_t(5) << 20,
         {QStringLiteral("images : 1 (4 Mo) ; styles : 4096 (")},
         {QStringLiteral("pictures: 1 (4 MB); styles: 4096 (")}},
        {"sheets and comments", SheetsAndComments(200, 3, 1 << 20), int64_t(5) << 20,
         {QStringLiteral("commentaires : 3 (3 Mo) ; feuilles : 200 (3 Mo)")},
         {QStringLiteral("comments: 3 (3 MB); sheets: 200 (3 MB)")}},
        {"merged areas and data sources", MergesAndDataSources(20000, 40000), int64_t(16) << 20,
         {QStringLiteral("cellules des zones fusionnées : 80000"), QStringLiteral("sources de données : "),
          QStringLiteral("zones fusionnées : 20000")},
         {QStringLiteral("cells of merged areas: 80000"), QStringLiteral("data sources: "),
          QStringLiteral("merged areas: 20000")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        InBoth([&](int language) {
            TQuestionnaire q(TQuestionnaire::Design);
            QString message;
            EXPECT_FALSE(Load(q, c.Archive, c.Capacity, message));
            EXPECT_TRUE(message.startsWith(language == lgFrench
                                               ? QStringLiteral("Questionnaire trop lourd : il occuperait en mémoire "
                                                                "plus que les ")
                                               : QStringLiteral("Questionnaire too large: it would take more memory "
                                                                "than the ")))
                << message.toStdString();
            for (const QString& named : language == lgFrench ? c.French : c.English)
                EXPECT_TRUE(message.contains(named)) << message.toStdString() << "\n  lacks: " << named.toStdString();
            EXPECT_EQ(reader->DecodeCount(), 0);
        });
    }
    // A text that would pass what is left is refused as it grows, before it is kept.
    {
        Language(lgEnglish);
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, SheetsAndTexts(300, 1, 3000000), int64_t(8) << 20, message));
        EXPECT_TRUE(message.contains(QStringLiteral("The largest: characters of text: "))) << message.toStdString();
        // Refused at what had grown, not once the whole text was read.
        EXPECT_FALSE(message.contains(QStringLiteral("characters of text: 3000000"))) << message.toStdString();
        EXPECT_EQ(reader->TextLength(), 0);
    }
    // Each alone fits.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_TRUE(Load(q, c.Archive, c.Capacity * 4, message)) << message.toStdString();
    }
}

TEST_F(QstDocumentBudgetTest, ALargeDocumentWithinTheBudgetLoads)
{
    // A thousand sheets, 32,768 styles, a 4000 x 4000 picture, 200 texts of
    // 32,700 letters, 20,000 merged areas and 20,000 data sources: some 160
    // MB by the budget's figures, under the default.
    QStringList names{QStringLiteral("Q1")};
    for (int i = 1; i < 1000; ++i)
        names << QStringLiteral("S%1").arg(i);
    QByteArray rows;
    for (int r = 1; r <= 200; ++r)
        rows += Row(r, "<c c=\"1\"><v t=\"3\">" + QstxHostile::ProseLetters(32700, uint32_t(r)) + "</v></c>");
    QstxBuilder archive;
    archive.Sheets(names);
    archive.Parts["styles.xml"] = QstxHostile::StylesPart(64, 32768);
    archive.Extra.push_back({"medias/p.png", QstxHostile::BlankPng(4000, 4000)});
    archive.Parts["sheets/sheet0.xml"] = "<sheet><rows>" + rows + "</rows>" + MergesAndSourcesXml(20000, 3, 20000, "B")
                                         + "<pictures>" + QstxHostile::PictureElement("../medias/p.png")
                                         + "</pictures></sheet>";
    TQuestionnaire q(TQuestionnaire::Design);
    QString message;
    ASSERT_TRUE(Load(q, archive.Pack(), TQstDocumentBudget::DefaultCapacity, message)) << message.toStdString();
    EXPECT_EQ(q.Workbook().GetSheetCount(), 1000);
    EXPECT_EQ(reader->DecodeCount(), 1);
    EXPECT_EQ(reader->TextLength(), 200 * 32700);
}

// The part `part`, its root `root` holding `count` elements under its
// element `list`: `first`, when given, then elements each of its own colour
// and holding a letter of text.
QByteArray PartOfMany(const QByteArray& part, const QByteArray& root, const QByteArray& list, int count,
                      const QByteArray& first = {})
{
    QByteArray xml = "<" + root + "><" + list + ">" + first;
    for (int i = first.isEmpty() ? 0 : 1; i < count; ++i)
        xml += "<x a=\"" + QstxHostile::VariedColour(uint32_t(i)) + "\">t</x>";
    QstxBuilder archive;
    archive.Parts[part] = xml + "</" + list + "></" + root + ">";
    return archive.Pack();
}

TEST_F(QstDocumentBudgetTest, ListsFarPastTheirBoundAreRefusedFromTheirText)
{
    Language(lgEnglish);
    struct TCase {
        const char* Name;
        QByteArray Archive;
        QString Message;
        // What the case's list fills in the document once built; none for
        // elements of no list, whose texts say whether the part was read.
        int64_t (*Held)(TQuestionnaire&);
    };
    const TCase cases[] = {
        {"a million styles", QstxHostile::ManyStyles(1, 1000000),
         QStringLiteral("Invalid part styles.xml: Too many styles: 1000000 (at most 65536)"),
         [](TQuestionnaire& q) { return int64_t(q.Workbook().StyleCache().GetStyleCount()); }},
        {"a million fonts", QstxHostile::ManyStyles(1000000, 0),
         QStringLiteral("Invalid part styles.xml: Too many fonts: 1000000 (at most 4096)"),
         [](TQuestionnaire& q) { return int64_t(q.Workbook().StyleCache().GetFontCount()); }},
        {"a million elements of no list", PartOfMany("styles.xml", "styles", "junk", 1000000),
         QStringLiteral("Invalid part styles.xml: Too many elements: 1000002 (at most 262144)"), nullptr},
        // The first a lock the workbook's table would hold once built.
        {"one lock past the bound",
         PartOfMany("tables.xml", "tables", "locks", (1 << 20) + 1, "<l t=\"2\"><f>A1=1</f></l>"),
         QStringLiteral("Invalid part tables.xml: Too many locks: 1048577 (at most 1048576)"),
         [](TQuestionnaire& q) { return int64_t(q.Workbook().LockTable().Count()); }},
        {"one component past the bound", QstxHostile::ManyComponents((1 << 20) + 1),
         QStringLiteral("Too many components: 1048577 (at most 1048576)"),
         [](TQuestionnaire& q) { return int64_t(q.GetComponentCount()); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionnaire q(TQuestionnaire::Design);
        QString message;
        EXPECT_FALSE(Load(q, c.Archive, TQstDocumentBudget::DefaultCapacity, message));
        EXPECT_EQ(message, c.Message);
        // Nothing of the list was built: the document holds what a new one
        // does, and no text of the part was read.
        if (c.Held) {
            TQuestionnaire fresh(TQuestionnaire::Design);
            EXPECT_EQ(c.Held(q), c.Held(fresh));
        }
        EXPECT_EQ(reader->TextLength(), 0);
    }
}

} // namespace
