// Older questionnaire files: the block file and its damaged forms, the token
// stream, and the keyword text's passes (header, pages and sheets, grids,
// late tables), each failure ending in the file's message with the
// questionnaire emptied.

#include "support/qst/QstV2Builder.h"
#include "QstV2Fixture.h"
#include "QstV2LoadFixture.h"

#include "../core/QstTestSupport.h"

#include "common/base/HxException.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/v2/QstV2DocumentReaders.h"
#include "qst/v2/QstV2Reader.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "spreadsheet/model/sheet/ssSheetDrawing.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <tuple>

namespace {

// Builds a small text that loads: page 5 and one grid, id 0x40, that refers to it. The tests
// either pack such a text with File() or put it in a QstBuilder and alter one thing before Pack(),
// then give the bytes to Load(), which fills q or leaves a message. Because this text is good by
// itself, a failure of an altered file can be put down to the alteration.
QstText OneGrid()
{
    QstText t = QstText();
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(5, QStringLiteral("P")).EndTable().EndSection();
    t.Section(QStringLiteral("QUESTIONS")).Grid(0x40, 5, QStringLiteral("Grid")).EndSection();
    return t;
}

// The text alternates a code line and a value line. "AB" stands where the second code belongs, and
// codes are decimal, so the reader must refuse it instead of taking it for hexadecimal.
QstText LettersInACode()
{
    QstText t;
    t.Lines << QStringLiteral("0") << QStringLiteral("SECTION") << QStringLiteral("AB") << QStringLiteral("HEADER");
    return t;
}

TEST_F(QstV2, DamagedBlockFilesFailWithTheirMessage)
{
    const QByteArray good = File(OneGrid());
    // Applies one change to a builder that already holds the good text, then packs it.
    auto with = [](const std::function<void(QstBuilder&)>& change) {
        QstBuilder b;
        b.Text(OneGrid().Bytes());
        change(b);
        return b.Pack();
    };
    // The stream loses its last six bytes and is stored as the block's raw content, so the failure
    // comes from inflating it and not from the block file's own checks.
    QByteArray truncatedZlib = QstBuilder::Deflate(OneGrid().Bytes());
    truncatedZlib.chop(6);
    const QString corrupted = QStringLiteral("fichier endommagé|Corrupted file");
    // Each message in French, then as the format's tools give it in English.
    const struct {
        const char* why;
        // The huge values sit near the top of 32 bits, where a sum would wrap round: an offset of
        // 0x40 plus a size of 0xFFFFFFF0 is 0x30 in 32-bit arithmetic and would look as if it
        // fitted. Ranges therefore have to be compared without such a wrap.
        QByteArray file;
        // French and English texts separated by a bar. An empty one marks the case that fails in
        // decompression, for which only the start of the message is compared.
        QString message;
    } cases[] = {
        {"not the signature", QByteArray("PK\x03\x04") + good.mid(4),
         "ce n'est pas un fichier de questionnaire de l'ancien format (.qst)|Not a V2 qst file format"},
        {"the signature alone", QstBuilder::Signature, corrupted},
        {"no block", with([](QstBuilder& b) { b.Count = 0; }), corrupted},
        {"more blocks than the file holds", with([](QstBuilder& b) { b.Count = 0x10000000; }), corrupted},
        {"two blocks of id 7", with([](QstBuilder& b) {
             b.Blocs.push_back({7, "a"});
             b.Blocs.push_back({7, "b"});
         }),
         "deux blocs du fichier portent le même numéro : fichier endommagé|Duplicate ID's"},
        {"a CRC off by one", with([](QstBuilder& b) { b.Blocs[0].CrcDelta = 1; }),
         "la somme de contrôle d'un bloc du fichier est fausse : fichier endommagé|CRC check failed"},
        {"a stored size of 0", with([](QstBuilder& b) { b.Blocs[0].Size = 0; }),
         "un bloc du fichier est vide : fichier endommagé|Empty bloc size"},
        {"a size past the end", with([](QstBuilder& b) { b.Blocs[0].Size = 0xFFFFFFF0u; }), corrupted},
        {"an offset past the end", with([](QstBuilder& b) { b.Blocs[0].Offset = 0xFFFFFFF0u; }), corrupted},
        {"a huge 0x4 count", with([](QstBuilder& b) {
             b.Flags |= 0x4;
             b.SkippedRecordCount = 0xFFFFFFFFu;
         }),
         corrupted},
        {"a 0x20 area cut short", QByteArray(with([](QstBuilder& b) { b.Flags |= 0x20; })).left(16 + 16 + 100),
         corrupted},
        {"a resource past its block",
         with([](QstBuilder& b) { b.Ressources(QstBuilder::Ressource(9, "abc", 0x7FFFFFFF)); }), corrupted},
        {"a resource head cut short", with([](QstBuilder& b) { b.Ressources(QByteArray(10, 'r')); }), corrupted},
        {"no block 1", with([](QstBuilder& b) { b.Blocs[0].Id = 3; }),
         "le texte du questionnaire s'arrête avant sa fin : fichier tronqué|Unexpected EOF"},
        {"truncated zlib", with([&](QstBuilder& b) { b.Blocs[0].Raw = truncatedZlib; }), ""},
        {"letters in a code line", File(LettersInACode()), "Code \"AB\" invalide|Invalid code \"AB\""},
    };
    for (const auto& c : cases) {
        if (c.message.isEmpty()) {
            SCOPED_TRACE(c.why);
            EXPECT_FALSE(Load(c.file));
            EXPECT_TRUE(message.startsWith(QStringLiteral("EZDecompressionError:\r"))) << message.toStdString();
            EXPECT_EQ(q.Workbook().GetSheetCount(), 1);
            continue;
        }
        const QStringList said = c.message.split(u'|');
        // The file is loaded again in each language, since the message is made during the load.
        InBoth([&](int language) {
            ExpectFails(c.file, QStringLiteral("Exception:\r") + said[language == lgFrench ? 0 : 1], c.why);
        });
    }
    // After all the failures the unaltered file must still load into the same questionnaire. This
    // also proves that the base of the cases above is good.
    ExpectLoads(good);
    EXPECT_EQ(SheetNames(), QStringList{QStringLiteral("Grid")});
}

// A block that inflates far beyond what it stores stops at the limits, having
// produced no more than them.
// The document hands a stream to this reader only when it is longer than the
// signature and only in design mode.
TEST_F(QstV2, TheDocumentPicksTheReader)
{
    struct Readers : IQstDocumentReaders {
        bool LoadArchive(TQuestionnaire&, QIODevice&, bool, QString&) override { return archive = true; }
        bool LoadBlockFile(TQuestionnaire&, QIODevice&, QString&) override { return blocks = true; }
        bool archive = false;
        bool blocks = false;
    };
    // The signature alone is not longer than itself, so it goes to the archive reader even in
    // design mode. A full block file goes to the block reader in design mode, and in answer mode
    // neither reader is called.
    for (const auto& [mode, bytes, archive, blocks] :
         {std::tuple{TQuestionnaire::Design, QstBuilder::Signature, true, false},
          std::tuple{TQuestionnaire::Design, File(OneGrid()), false, true},
          std::tuple{TQuestionnaire::Answer, File(OneGrid()), false, false}}) {
        // New readers for each case, so both flags start false. They are declared before the
        // document, which holds a pointer to them and is destroyed first.
        Readers readers;
        TQuestionnaire document(mode);
        document.SetReaders(&readers);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QString text;
        // The result is ignored, as the test is about which reader was asked.
        document.LoadFromStream(buffer, false, text);
        EXPECT_EQ(readers.archive, archive);
        EXPECT_EQ(readers.blocks, blocks);
    }
}

// The readers the program installs open the whole fixture through the
// document in design mode; answer mode refuses it with its text before
// anything is read.
TEST_F(QstV2, TheProgramsReadersOpenOlderFilesInDesignModeOnly)
{
    TQstV2DocumentReaders readers;
    const QByteArray file = QstV2Fixture::File();
    InBoth([&](int language) {
        for (const auto mode : {TQuestionnaire::Design, TQuestionnaire::Answer}) {
            SCOPED_TRACE(int(mode));
            TQuestionnaire document(mode);
            document.SetReaders(&readers);
            // A new buffer for each mode, so every load starts at the first byte.
            QBuffer buffer;
            buffer.setData(file);
            buffer.open(QIODevice::ReadOnly);
            QString text;
            const bool loaded = document.LoadFromStream(buffer, false, text);
            if (mode == TQuestionnaire::Design) {
                EXPECT_TRUE(loaded) << text.toStdString();
                ASSERT_EQ(document.Workbook().GetSheetCount(), 2);
                EXPECT_EQ(document.Workbook().GetSheet(0)->Name(), QStringLiteral("Questions"));
                EXPECT_EQ(document.Workbook().GetSheet(0)->GetCellEditText(1, 2), QStringLiteral("North"));
                EXPECT_EQ(document.GetComponentCount(), 14);
                // Leaves the design case here; what follows holds for the refusal in answer mode.
                continue;
            }
            EXPECT_FALSE(loaded);
            // The refusal is plain text without the "Exception:" prefix that failures inside the
            // reader carry.
            EXPECT_EQ(text, language == lgFrench
                                ? QStringLiteral("Cette version d'Quillon ne peut ouvrir que les QSTX et non les QST.")
                                : QStringLiteral("This version can only open QSTX files, not QST ones."));
            EXPECT_EQ(document.GetComponentCount(), 0);
        }
    });
}

TEST_F(QstV2, InflationStopsAtTheLimits)
{
    QstBuilder b;
    b.Text(OneGrid().Bytes());
    // Eight mebibytes of zeros, which deflate to very little. The block's id is 7, and only its
    // inflation matters here.
    b.Blocs.push_back({7, QByteArray(8 << 20, '\0')});
    TQstArchiveLimits limits;
    limits.LargeEntrySize = 1 << 20;
    limits.MaxRatio = 200;
    // Guards the test's own premise: 8388608 bytes from fewer than 20000 is a ratio above 419,
    // well past the 200 allowed.
    EXPECT_LT(b.Pack().size(), 20000);
    EXPECT_FALSE(Load(b.Pack(), limits));
    EXPECT_TRUE(message.startsWith(QStringLiteral("EZDecompressionError:\r"))) << message.toStdString();
    limits.MaxTotalSize = 100;
    // With the large block gone, the total of 100 bytes is what stops the load, so the limit
    // covers the ordinary text block too.
    b.Blocs.pop_back();
    EXPECT_FALSE(Load(b.Pack(), limits));
    // The same file loads under the default limits, so the failure just before came from the
    // limits and not from the file.
    limits = TQstArchiveLimits();
    EXPECT_TRUE(Load(b.Pack(), limits)) << message.toStdString();
}

TEST_F(QstV2, TextEncodingsAndLineEnds)
{
    QstText t;
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("é")).EndTable().EndSection();
    t.Section(QStringLiteral("QUESTIONS")).Grid(2, 1, QStringLiteral("Qué")).EndSection();
    // Carriage return with line feed, line feed alone and carriage return alone must all split the
    // text into the same lines.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(QByteArray(end).toHex().toStdString());
        ExpectLoads(File(t, end));
        EXPECT_EQ(SheetNames(), QStringList{QStringLiteral("Qué")});
        QstBuilder bom;
        // A UTF-8 byte order mark before the first line. Kept, it would become part of the first
        // code and spoil it.
        bom.Text("\xEF\xBB\xBF" + t.Bytes(end));
        ExpectLoads(bom.Pack());
        EXPECT_EQ(SheetNames(), QStringList{QStringLiteral("Qué")});
    }
    // Flag 0x1 clear: the same UTF-8 bytes read in Windows-1252, without error.
    QstBuilder ansi;
    ansi.Flags = 0;
    ansi.Text(t.Bytes());
    ExpectLoads(ansi.Pack());
    // "é" is the two UTF-8 bytes C3 A9, and Windows-1252 reads them as "Ã" and "©".
    EXPECT_EQ(SheetNames(), QStringList{QStringLiteral("QuÃ©")});
}

TEST_F(QstV2, TokenStream)
{
    // Six pairs of a code and a value. They include control characters before a keyword, spaces
    // round a code, and values that are a hex double, a rectangle, a pair and an id.
    TQstV2Tokens tokens(QStringList{"0", "SECTION", "1", "\x01\x02HEADER", " 12 ", "3FF0000000000000", "21",
                                    "1,2,3,4", "22", "7,-8", "4", "1F"});
    // A new stream stands before its first pair, so Next() has to come before any access.
    tokens.Next();
    EXPECT_TRUE(tokens.IsKeyword(QStringLiteral("SECTION")));
    tokens.Next();
    // The two control characters in front of the keyword are dropped.
    EXPECT_EQ(tokens.Value(), QStringLiteral("HEADER"));
    // Back() followed by Next() must return to the same pair, here the one with code 1.
    tokens.Back();
    tokens.Next();
    EXPECT_EQ(tokens.Code(), 1);
    tokens.Next();
    EXPECT_EQ(tokens.Code(), 12);
    EXPECT_EQ(tokens.AsDouble(), 1.0);
    tokens.Next();
    EXPECT_EQ(tokens.AsRect(), (TRect{1, 2, 3, 4}));
    tokens.Next();
    EXPECT_EQ(tokens.AsPair(), (TPoint{7, -8}));
    // "7,-8" holds two numbers where a rectangle needs four.
    EXPECT_THROW(tokens.AsRect(), EConvertError);
    tokens.Next();
    // The same text "1F" is read as hexadecimal by both AsId() and AsHex(): 31.
    EXPECT_EQ(tokens.AsId(), 0x1F);
    EXPECT_EQ(tokens.AsHex(), 0x1Fu);
    // Moving past the last pair throws and leaves the stream on that pair, which is why the next
    // check still finds code 4.
    EXPECT_THROW(tokens.Next(), Exception);
    InBoth([&](int language) {
        try {
            // ExpectCode() tests the current pair without moving, so it gives the same failure in
            // both languages.
            tokens.ExpectCode(9);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), language == lgFrench ? QStringLiteral("code 9 attendu, 4 trouvé.")
                                                        : QStringLiteral("code 9 expected, 4 found."));
        }
    });
    tokens.Restart();
    // ExpectKeyword() moves forward by itself: right after Restart() it finds "SECTION", and the
    // second call meets "HEADER" and throws.
    tokens.ExpectKeyword(QStringLiteral("SECTION"));
    EXPECT_THROW(tokens.ExpectKeyword(QStringLiteral("SECTION")), Exception);
    // Doubles keep what their bits say; their users check them.
    EXPECT_TRUE(std::isnan(TQstV2Tokens::HexToDouble(QStringLiteral("7FF8000000000000"))));
    EXPECT_TRUE(std::isinf(TQstV2Tokens::HexToDouble(QStringLiteral("7FF0000000000000"))));
}

TEST_F(QstV2, Header)
{
    // A header property is its name under code 9 followed by its value under code 10. The last
    // parameter lets a case write the name under a wrong code.
    auto header = [](const QString& property, const QString& value, int code = 9) {
        QstText t;
        t.Section(QStringLiteral("HEADER")).Token(code, property).Token(10, value).EndSection();
        return File(t);
    };
    InBoth([&](int language) {
        ExpectFails(header(QStringLiteral("PPI"), QStringLiteral("96"), 10),
                    language == lgFrench ? QStringLiteral("Exception:\rcode 9 attendu, 10 trouvé.")
                                         : QStringLiteral("Exception:\rcode 9 expected, 10 found."),
                    "property of code 10");
    });
    // The value is a set of bits: 33 is 32 + 1, and 8 shares no bit with it. Both properties must
    // be false for the first and true for the second, so loading the second also shows that the
    // earlier state is not kept.
    ExpectLoads(header(QStringLiteral("ANSWEROPTIONS"), QStringLiteral("33")));
    EXPECT_FALSE(q.Properties().AskSaveAfterSend);
    EXPECT_FALSE(q.Properties().HideToolBar);
    ExpectLoads(header(QStringLiteral("ANSWEROPTIONS"), QStringLiteral("8")));
    EXPECT_TRUE(q.Properties().AskSaveAfterSend);
    EXPECT_TRUE(q.Properties().HideToolBar);
    ExpectLoads(header(QStringLiteral("PPI"), QStringLiteral("120")));
    EXPECT_EQ(q.Properties().Ppi, 120);
    ExpectLoads(header(QStringLiteral("CURRENTID"), QStringLiteral("1A2B")));
    // The counter is written in hexadecimal, like the ids.
    EXPECT_EQ(q.IDGenerator().Counter(), 0x1A2B);
    ExpectLoads(header(QStringLiteral("QSTVERSION"), QStringLiteral("2.5")));
    EXPECT_EQ(q.Properties().OldVersion, QStringLiteral("2.5"));
}

TEST_F(QstV2, SheetsFollowThePages)
{
    // Pages 3, 1 (hidden), 2; grids in another order; page 2 has none.
    QstText t = Pages({{3, false}, {1, true}, {2, false}});
    t.Section(QStringLiteral("QUESTIONS"))
        .Grid(0x11, 1, QStringLiteral("One"))
        .Grid(0x33, 3, QStringLiteral("Three"))
        .EndSection();
    ExpectLoads(File(t));
    // Sheets come in the order of the page table (3, 1, 2) and not in that of the grids. Page 2
    // has no grid and gives no sheet.
    EXPECT_EQ(SheetNames(), (QStringList{QStringLiteral("Three"), QStringLiteral("One")}));
    EXPECT_TRUE(q.Workbook().QstSheet(1)->IsHidden());
    EXPECT_FALSE(q.Workbook().QstSheet(0)->IsHidden());

    // One page with two grids is refused whether the page is visible or hidden.
    for (bool hidden : {false, true}) {
        QstText two = Pages({{1, hidden}});
        two.Section(QStringLiteral("QUESTIONS")).Grid(1, 1, "A").Grid(2, 1, "B").EndSection();
        InBoth([&](int language) {
            ExpectFails(File(two),
                        language == lgFrench
                            ? QStringLiteral("Exception:\rQuestionnaire incompatible: plusieurs grilles sur une même page.")
                            : QStringLiteral("Exception:\rIncompatible questionnaire : more than one grid on the same page."),
                        hidden ? "two grids on a hidden page" : "two grids on a page");
        });
    }
    // Grid B names page 9, which the table does not list, so it is left over once the pages have
    // taken their sheets.
    QstText lost = Pages({{1, false}});
    lost.Section(QStringLiteral("QUESTIONS")).Grid(1, 1, "A").Grid(2, 9, "B").EndSection();
    ExpectFails(File(lost), QStringLiteral("Exception:\rInternal error: remaining sheets"), "grid of no page");
    // A question of any kind other than a grid is refused, and the message quotes its keyword.
    QstText other = Pages({{1, false}});
    other.Section(QStringLiteral("QUESTIONS")).Key(QStringLiteral("TEXTQUESTION")).Token(2, "1").EndSection();
    InBoth([&](int language) {
        ExpectFails(File(other),
                    language == lgFrench
                        ? QStringLiteral("Exception:\rQuestionnaire incompatible: question de type TEXTQUESTION rencontrée.")
                        : QStringLiteral("Exception:\rIncompatible questionnaire : question of type TEXTQUESTION are no "
                                         "longer supported."),
                    "another question kind");
    });
    // The page record has a name but no code 2, hence no id that a grid could refer to.
    QstText badPage;
    badPage.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Key(QStringLiteral("PAGE"))
        .Token(10, "no id").EndTable().EndSection();
    ExpectFails(File(badPage), QStringLiteral("Exception:\rInvalid page"), "page without id");
}

TEST_F(QstV2, GroupsAndLateTables)
{
    QstText t;
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, "P1").Page(2, "P2").EndTable();
    // Code 4 names the master by page id 2. This table stands before the grids, so the link can be
    // made only once the sheets exist, and it must lead to grid "B".
    t.Table(QStringLiteral("MULTITABGROUPS")).Key(QStringLiteral("MULTITABGROUP")).Token(2, "9").Token(4, "2")
        .Token(10, "G").EndTable().EndSection();
    t.Section(QStringLiteral("QUESTIONS")).Grid(1, 1, "A").Grid(2, 2, "B").EndSection();
    // Both variants start from a copy of the same text, so each differs by the one table added
    // after the questions.
    QstText late = t;
    late.Section(QStringLiteral("TABLES")).Table(QStringLiteral("VALIDATIONCONSTRAINTS")).Key("X").Token(3, "1")
        .EndTable().EndSection();
    ExpectLoads(File(late));
    ASSERT_EQ(q.GetMultitabGroupCount(), 1);
    EXPECT_EQ(q.GetMultitabGroup(0)->Name, QStringLiteral("G"));
    ASSERT_EQ(q.GetMultitabGroup(0)->Masters().size(), 1u);
    EXPECT_EQ(q.GetMultitabGroup(0)->Masters()[0]->Name(), QStringLiteral("B"));

    QstText linked = t;
    // The table is empty, yet its presence after the questions is enough to refuse the file.
    linked.Section(QStringLiteral("TABLES")).Table(QStringLiteral("CKLNS")).EndTable().EndSection();
    InBoth([&](int language) {
        ExpectFails(File(linked),
                    language == lgFrench
                        ? QStringLiteral("Exception:\rQuestionnaire incompatible: les liste liées ne sont plus supportées.")
                        : QStringLiteral("Exception:\rIncompatible questionnaire : linked list are no longer supported."),
                    "CKLNS");
    });
    // The first "TABLES" section in file order is the first one: CKLNS there is skipped.
    QstText early;
    early.Section(QStringLiteral("TABLES")).Table(QStringLiteral("CKLNS")).EndTable().EndSection();
    ExpectLoads(File(early));
}

TEST_F(QstV2, Grids)
{
    QstText t = Pages({{1, false}});
    // One grid goes through most of the grid codes. Code 6 opens a cell at a position counted from
    // 1, and the codes after it belong to that cell until the next code 6 or the component's code
    // 8.
    t.Section(QStringLiteral("QUESTIONS")).Grid(7, 1, "G").Token(62, "0").Token(87, "150");
    t.Token(71, "2,40").Token(72, "0,30").Token(83, "4,0").Token(73, "1").Token(74, "2");
    // Two code 104 lines in one cell are one text, joined by a line feed.
    t.Token(6, "1,1").Token(104, "first").Token(104, "second");
    // Formula pieces of different codes are joined: the text "1+" and the hex double 2.0 give
    // =1+2.
    t.Token(6, "2,3").Token(102, "1+").Token(103, "4000000000000000");
    t.Token(6, "4,4").Token(81, "0");  // style 0 only: no cell
    t.Token(6, "5,5").Token(102, "hxsgmo(3)");
    t.Token(8, "EDIT").Token(166, "0,0").Token(2, "77").Token(25, "Name").Token(26, "1");
    t.EndSection();
    ExpectLoads(File(t));
    TssSheet* sheet = q.Workbook().GetSheet(0);
    EXPECT_FALSE(sheet->ShowGrid);
    // Code 87 is a percentage, as 150 is compared with the zoom unchanged.
    EXPECT_EQ(sheet->GetZoom(), 150);
    // Sizes at the file's resolution (none given: as they are), indexes from 0.
    EXPECT_EQ(sheet->ColHeader().GetSize(2), 40);
    // Row index 0 is accepted and gets its size, unlike a cell's position.
    EXPECT_EQ(sheet->RowHeader().GetSize(0), 30);
    // "4,0" hides row 4, and row 3 next to it must stay visible.
    EXPECT_FALSE(sheet->RowHeader().IsVisible(4));
    EXPECT_TRUE(sheet->RowHeader().IsVisible(3));
    EXPECT_EQ(sheet->GetFlapCol(), 1);
    EXPECT_EQ(sheet->GetFlapRow(), 2);
    EXPECT_EQ(sheet->GetValue(1, 1)->GetText(), QStringLiteral("first\nsecond"));
    ASSERT_NE(sheet->Cells().Formulas().GetFormula(2, 3), nullptr);
    EXPECT_EQ(sheet->Cells().Formulas().GetFormula(2, 3)->ToTextForWorkbook(), QStringLiteral("=1+2"));
    // Shows that the joined pieces were compiled into a working formula and not just stored as
    // text.
    EXPECT_EQ(sheet->GetCalculatedValue(2, 3)->AsNumber(), 3);
    EXPECT_EQ(sheet->GetValue(4, 4), nullptr);
    // The sum placeholder becomes the sum alias.
    ASSERT_NE(sheet->Cells().Formulas().GetFormula(5, 5), nullptr);
    EXPECT_TRUE(sheet->Cells().Formulas().GetFormula(5, 5)->ToTextForWorkbook().startsWith(QStringLiteral("=HXMS.SUM(")))
        << sheet->Cells().Formulas().GetFormula(5, 5)->ToTextForWorkbook().toStdString();
    // The component's 0,0 and the cell's 1,1 are both A1.
    TQstComponentDefinition* c = q.GetCellComponent(sheet, 1, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), QStringLiteral("Name"));
    EXPECT_EQ(c->Id(), 0x77);
    EXPECT_TRUE(c->IsMandatory());

    // The head is written by hand with code 60 before the grid's id in code 2. The codes of the
    // head must come first, so this order ends in an assertion.
    QstText first = Pages({{1, false}});
    first.Section(QStringLiteral("QUESTIONS")).Key("GRIDSHEET").Token(60, "1").Token(2, "7").Token(4, "1").Token(10, "G")
        .EndSection();
    EXPECT_FALSE(Load(File(first)));
    EXPECT_TRUE(message.startsWith(QStringLiteral("EAssertionFailed:\r"))) << message.toStdString();
    QstText unknown = Pages({{1, false}});
    unknown.Section(QStringLiteral("QUESTIONS")).Grid(7, 1, "G").Token(8, "SLIDER").Token(166, "0,0").EndSection();
    ExpectFails(File(unknown), QStringLiteral("Exception:\rUnknown component class SLIDER"), "unknown component");
    // The row lies far beyond the sheet. Only the failure is checked, not its text.
    QstText far = Pages({{1, false}});
    far.Section(QStringLiteral("QUESTIONS")).Grid(7, 1, "G").Token(6, "1,99999999").Token(104, "x").EndSection();
    EXPECT_FALSE(Load(File(far)));
}

TEST_F(QstV2, ParsedItems)
{
    // 2.75: day 2 at 18:00.
    const QString dateTime = QStringLiteral("4006000000000000");
    auto file = [&](const std::function<void(QstText&)>& items) {
        QstText t;
        t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PARSEDITEMS")).Key(QStringLiteral("BEGINPARSEDLIST"));
        items(t);
        t.Key(QStringLiteral("ENDPARSEDLIST")).EndTable().EndSection();
        return File(t);
    };
    // The same 2.75 under three codes: 108 keeps it whole, 106 keeps the day, 2, and 107 keeps the
    // time, 0.75. Code 104 is text, joined over several lines, but "vrai" becomes a boolean and
    // "#N/A" an error value.
    const QByteArray good = file([&](QstText& t) {
        t.Key("PARSEDITEM").Token(108, dateTime).Key("PARSEDITEM").Token(106, dateTime);
        t.Key("PARSEDITEM").Token(107, dateTime).Key("PARSEDITEM").Token(104, "a").Token(104, "b");
        t.Key("PARSEDITEM").Token(104, "vrai").Key("PARSEDITEM").Token(104, "#N/A");
    });
    QBuffer buffer;
    buffer.setData(good);
    buffer.open(QIODevice::ReadOnly);
    // The reader is made here and not through Load() because the parsed lists are asked of the
    // reader itself, which must therefore still exist after the load. The reference taken below
    // depends on it.
    TQstV2Reader reader(q);
    ASSERT_TRUE(reader.LoadFromStream(buffer, message)) << message.toStdString();
    const std::vector<TssValuePtr>& list = reader.GetParsedList(0);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0]->AsNumber(), 2.75);
    EXPECT_EQ(list[1]->AsNumber(), 2);
    EXPECT_EQ(list[2]->AsNumber(), 0.75);
    EXPECT_EQ(list[3]->GetText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(list[4]->IsBoolean());
    EXPECT_TRUE(list[5]->IsError());
    // The file has one list, so index 1 is already past the end and must throw.
    EXPECT_THROW(reader.GetParsedList(1), Exception);
    // An item is either a single number or some lines of text. A second number, or a number after
    // text, must end in an assertion.
    for (const auto& [why, bad] : {std::pair{"two numbers", file([&](QstText& t) {
                                                 t.Key("PARSEDITEM").Token(105, dateTime).Token(105, dateTime);
                                             })},
                                   std::pair{"a number after text", file([&](QstText& t) {
                                                 t.Key("PARSEDITEM").Token(104, "x").Token(105, dateTime);
                                             })}}) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(Load(bad));
        EXPECT_TRUE(message.startsWith(QStringLiteral("EAssertionFailed:\r"))) << message.toStdString();
    }
}

QByteArray Png()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

TEST_F(QstV2, Pictures)
{
    // Fixes the screen at the file's 96 pixels per inch so that the rectangle is not rescaled.
    TScreenMetrics::SetPixelsPerInch(96);
    // An empty resource leaves out code 3. An empty rectangle switches from an absolute position
    // in pixels (code 21) to an anchor in a cell (codes 15, 20 and 47).
    auto file = [](const QString& extension, const QString& ressource, const QString& rect) {
        QstText t = QstText();
        t.Section(QStringLiteral("HEADER")).Property(QStringLiteral("PPI"), QStringLiteral("96")).EndSection();
        t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("P")).EndTable()
            .EndSection();
        t.Section(QStringLiteral("QUESTIONS")).Grid(7, 1, QStringLiteral("G")).Token(90, "").Token(10, "Logo").Token(12, "3")
            .Token(18, "4").Token(37, extension);
        if (!ressource.isEmpty())
            t.Token(3, ressource);
        if (!rect.isEmpty())
            t.Token(21, rect);
        else
            t.Token(15, "oneCell").Token(20, "2,3").Token(47, "10,20,9144,18288");
        t.EndSection();
        QstBuilder b;
        b.Text(t.Bytes());
        b.Ressources(QstBuilder::Ressource(5, Png()));
        return b.Pack();
    };
    // The extension is in capitals on purpose: it must be accepted like ".png".
    ExpectLoads(file(QStringLiteral(".PNG"), QStringLiteral("5"), QStringLiteral("-10,4,20,14")));
    TssSheet* sheet = q.Workbook().GetSheet(0);
    ASSERT_EQ(sheet->Pictures().size(), 1u);
    const TssDrawingAnchor at = sheet->Pictures()[0]->GetAnchor();
    EXPECT_EQ(at.Kind, TssAnchorKind::Absolute);
    // The left edge of -10 is brought to 0, but the width still comes from the original edges: 20
    // - (-10) = 30 pixels. One pixel at 96 per inch is 914400 / 96 = 9525 EMU.
    EXPECT_EQ(at.FromX, 0);
    EXPECT_EQ(at.FromY, 4 * 9525);
    EXPECT_EQ(at.Width, 30 * 9525);
    EXPECT_EQ(sheet->Pictures()[0]->GetGraphic().size(), QSize(3, 2));
    EXPECT_EQ(sheet->Pictures()[0]->GetZOrder(), 4);
    EXPECT_TRUE(sheet->Pictures()[0]->IsClickable());
    // The picture keeps the name the file gives it.
    const auto* named = dynamic_cast<const TQstPicture*>(sheet->Pictures()[0].get());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name, QStringLiteral("Logo"));
    ExpectLoads(file(QStringLiteral(".png"), QStringLiteral("5"), QString()));
    const TssDrawingAnchor cell = q.Workbook().GetSheet(0)->Pictures()[0]->GetAnchor();
    EXPECT_EQ(cell.Kind, TssAnchorKind::OneCell);
    EXPECT_EQ(cell.From, ssPoint(2, 3));
    // The last number of code 47 is the height and is kept as it stands, without the conversion
    // from pixels.
    EXPECT_EQ(cell.Height, 18288);
    ExpectFails(file(QStringLiteral(".gif"), QStringLiteral("5"), QString()),
                QStringLiteral("Exception:\rInvalid graphic file extension \".gif\""), "GIF");
    ExpectFails(file(QStringLiteral(".png"), QString(), QString()),
                QStringLiteral("Exception:\rImage without ressource ID"), "no resource id");
    // Id 6 is not packed. A wrong id ends in an assertion, while a picture with no id at all has
    // its own message.
    EXPECT_FALSE(Load(file(QStringLiteral(".png"), QStringLiteral("6"), QString())));
    EXPECT_TRUE(message.startsWith(QStringLiteral("EAssertionFailed:\r"))) << message.toStdString();
    // The extension decides how the bytes are decoded, so a PNG named ".jpg" gives no image. Its
    // size is then Qt's invalid -1 by -1.
    ExpectFails(file(QStringLiteral(".jpg"), QStringLiteral("5"), QString()),
                QStringLiteral("Exception:\rInvalid picture: size -1x-1"), "PNG bytes named JPEG");
}

// The builder's blocks and CRCs read by another program (python3's zlib and
// struct) as the reader reads them.
TEST(QstV2Blocks, AnIndependentReadingAgrees)
{
    QstBuilder b;
    // Together these are 0x25, the flags value expected in the script's output.
    b.Flags = 0x1 | 0x4 | 0x20;
    b.SkippedRecords = 2;
    b.Text(OneGrid().Bytes());
    // The first id does not fit in 32 bits; cut short it would become 2. The second resource is
    // large enough that its length needs more than 16 bits.
    b.Ressources(QstBuilder::Ressource(0x100000002ull, "chart") + QstBuilder::Ressource(3, QByteArray(70000, 'p')));
    b.Blocs.push_back({4, "not used"});
    const QByteArray file = b.Pack();
    TQstV2BlocFile read(file, TQstArchiveLimits());
    ASSERT_EQ(read.Blocs().Count(), 3);
    ASSERT_NE(read.Blocs().Find(2)->FindRessource(0x100000002ull), nullptr);
    EXPECT_EQ(read.Blocs().Find(2)->FindRessource(3)->Data.size(), 70000);
    EXPECT_EQ(read.Blocs().Find(2)->FindRessource(4), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.qst"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing writes out what is still buffered, so it must come before Python opens the file.
    out.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HX_QST_BLOCK_CHECK), path});
    // The wait is in milliseconds, so the script has a minute before the test gives up.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The numbers filled in are the length of the text, the count of lines the reader itself
    // found, and the size of the resource block: a 16-byte head before each resource and their 5
    // and 70000 bytes, 70037 in all. Block 4 inflates to the 8 characters of "not used".
    const QString expected = QStringLiteral("blocks 3 flags 0x25\n"
                                            "block 1 crc ok inflated %1 lines %2\n"
                                            "block 2 crc ok inflated %3 resources 100000002:5,3:70000\n"
                                            "block 4 crc ok inflated 8 unused\n")
                                 .arg(OneGrid().Bytes().size())
                                 .arg(read.Blocs().Find(1)->Lines.size())
                                 .arg(16 + 5 + 16 + 70000);
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), expected);
}

} // namespace
