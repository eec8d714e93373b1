// Older questionnaire files: the tables a grid's cells refer to (number
// formats, fonts and styles, legacy conditional formats, locks, validation
// rules, comments), the printing sections, transpositions and patterns with
// their keys; each damaged form failing with its message.

#include "QstV2LoadFixture.h"

#include "common/base/HxException.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPrintSettings.h"
#include "qst/core/document/QstDocumentParts.h"
#include "qst/v2/QstV2Objects.h"
#include "qst/v2/QstV2Tokens.h"
#include "common/crypto/SettingScrambler.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/storage/ssCellStores.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <functional>

namespace {

// The eight bytes of the double 5.0 in hexadecimal, high byte first: exponent 0x401 gives 2^2 and
// the fraction 0.25, so 1.25 * 4 = 5. Code 105 carries its operand this way, so the exact number
// comes back without any decimal text to parse.
const QString kFiveBits = QStringLiteral("4014000000000000");

// A number format entry: its head codes, then four sections of `section`.
void NumberFormat(QstText& t, const QString& type, const std::function<void(QstText&, int)>& section = {})
{
    // The sections carry no number of their own, so they are told apart by order alone, and the
    // reader insists on four of them. Without `section` they are left bare, which is still a valid
    // entry.
    t.Key(QStringLiteral("NUMBERFORMAT")).Token(304, type);
    for (int s = 0; s < 4; ++s) {
        t.Key(QStringLiteral("NUMBERSUBFORMAT"));
        if (section)
            section(t, s);
    }
}

// One page, one grid (sheet id 7) whose cells `cells` writes, after the first tables `tables` writes.
QstText WithTables(const std::function<void(QstText&)>& tables, const std::function<void(QstText&)>& cells,
                   const std::function<void(QstText&)>& late = {})
{
    // The sheet id 7 and the page number 1 are fixed because the callers refer to them: code 13 of
    // a pattern names sheet 7, and the grid sits on page 1. Changing either here breaks the tests
    // below.
    QstText t;
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("P")).EndTable();
    // The tables come before the grid because the cells name their entries by number, and a number
    // is looked up when its cell is read.
    tables(t);
    t.EndSection();
    t.Section(QStringLiteral("QUESTIONS")).Grid(7, 1, QStringLiteral("G"));
    cells(t);
    t.EndSection();
    // A second TABLES section after the grid serves the entries that point the other way: a
    // pattern names a sheet and components, which must have been read by then.
    if (late) {
        t.Section(QStringLiteral("TABLES"));
        late(t);
        t.EndSection();
    }
    return t;
}

// Adds to the loading fixture short ways to reach the first sheet and to check a refusal. The
// document `q` is shared by all the loads of one test, so what is read from it belongs to the last
// load, and pointers into it should not be kept across another one.
class QstV2Tables : public QstV2 {
protected:
    // Dereferences without a check, so it needs a load that succeeded; that is why the tests call
    // ExpectLoads first.
    TssSheet& Sheet() { return *q.Workbook().GetSheet(0); }
    TssCellStorage& Cells() { return Sheet().Cells(); }
    void ExpectFailsWith(const QstText& text, const QString& expected, const char* why)
    {
        // A load reports the class of the exception, a carriage return, then its text. The prefix
        // added here lets the tables of failures list the bare text, and the whole message is
        // compared.
        ExpectFails(File(text), QStringLiteral("Exception:\r") + expected, why);
    }
    void ExpectAssertion(const QstText& text, const char* why)
    {
        SCOPED_TRACE(why);
        EXPECT_FALSE(Load(File(text)));
        EXPECT_TRUE(message.startsWith(QStringLiteral("EAssertionFailed:\r"))) << message.toStdString();
        EXPECT_EQ(q.Workbook().GetSheetCount(), 1);
    }
};

// Loads two number formats and reads them back from the workbook's formatter, then runs the
// damaged tables one by one. The numbers 0 to 7 belong to the formats a workbook already has, so
// the first entry of the file is number 8 in the cells.
TEST_F(QstV2Tables, TheFirstNumberFormatIsIndexEightAndATextFormatKeepsEqualsText)
{
    const QstText t = WithTables(
        [](QstText& t) {
            // Code 12 announces the two entries and must come before the first of them. The
            // meaning of a code depends on where it stands: inside a section the same 12 counts
            // the tokens, and in a comment it is the opacity.
            t.Table(QStringLiteral("NUMBERFORMATS")).Token(12, "2");
            NumberFormat(t, QString::number(NF_TYPE_TEXT));
            NumberFormat(t, QStringLiteral("0"), [](QstText& t, int s) {
                // The order matters: 12 sets the number of tokens, 313 picks the one to fill,
                // counted from 0, and 305 and 306 then describe it. The colour of code 22 is
                // hexadecimal, so FF is 255.
                if (s == 0)
                    t.Token(22, "FF").Token(308, "1").Token(12, "1").Token(313, "0").Token(305, "3").Token(306, "x");
            });
            t.EndTable();
        },
        [](QstText& t) {
            // Both cells carry a formula under code 102, but only the first has the text format 8,
            // which decides how that text is taken.
            t.Token(6, "1,1").Token(150, "8").Token(102, "hxsgmo(2)");
            t.Token(6, "1,2").Token(102, "A3+1");
            t.Token(6, "1,3").Token(150, "0");
        });
    ExpectLoads(File(t));
    TNumberFormatter& formatter = q.Workbook().NumberFormatter();
    // Eight formats of the workbook plus the two of the file.
    ASSERT_EQ(formatter.Formats().Count(), 10);
    EXPECT_TRUE(formatter.Formats().GetItem(8)->IsTextFormat());
    EXPECT_FALSE(formatter.Formats().GetItem(9)->IsTextFormat());
    EXPECT_EQ(formatter.Formats().GetItem(9)->Section(0).Color, 0xFFu);
    // Section 1 was written bare, so this checks that a colour left out means no colour rather
    // than black, which would be 0.
    EXPECT_EQ(formatter.Formats().GetItem(9)->Section(1).Color, NF_NO_COLOR);
    ASSERT_EQ(formatter.Formats().GetItem(9)->Section(0).SymbolCount(), 1);
    EXPECT_EQ(formatter.Formats().GetItem(9)->Section(0).Info.SymbolTexts[0], QStringLiteral("x"));
    // The index leads from the format object back to its number, the reverse of GetItem, and has
    // to agree with it.
    EXPECT_EQ(q.NumberFormatIndex().value(formatter.Formats().GetItem(8)), 8);
    EXPECT_EQ(Cells().NumberFormats().GetNumberFormat(1, 1), formatter.Formats().GetItem(8));
    // Under the text format the "=" text is the cell's text; elsewhere a formula.
    EXPECT_EQ(Cells().Formulas().GetFormula(1, 1), nullptr);
    ASSERT_NE(Sheet().GetValue(1, 1), nullptr);
    EXPECT_EQ(Sheet().GetValue(1, 1)->GetText(), QStringLiteral("=hxsgmo(2)"));
    EXPECT_NE(Cells().Formulas().GetFormula(1, 2), nullptr);
    // A format number alone makes the cell, General included.
    EXPECT_EQ(Cells().NumberFormats().GetNumberFormat(1, 3), formatter.Formats().GetItem(0));

    // Each row damages one thing and leaves the rest valid, so the message can only come from that
    // damage. An empty `cells` means that the tables alone must make the load fail.
    const struct {
        const char* why;
        std::function<void(QstText&)> table;
        std::function<void(QstText&)> cells;
        QString expected;
    } failures[] = {
        {"no count first", [](QstText& t) { t.Table("NUMBERFORMATS"); NumberFormat(t, "0"); t.EndTable(); }, {},
         QStringLiteral("code 12 attendu, 0 trouvé.")},
        {"three sections",
         [](QstText& t) {
             // Three sections instead of four: the reader asks for one more NUMBERSUBFORMAT and
             // meets the end of the table, which is the word the message quotes.
             t.Table("NUMBERFORMATS").Token(12, "1").Key("NUMBERFORMAT");
             for (int s = 0; s < 3; ++s)
                 t.Key("NUMBERSUBFORMAT");
             t.EndTable();
         },
         {}, QStringLiteral("valeur \"NUMBERSUBFORMAT\" attendu, \"ENDTAB\" trouvé.")},
        {"a huge token count",
         [](QstText& t) {
             t.Table("NUMBERFORMATS").Token(12, "1");
             // The count is refused as soon as it is read. Accepting it would mean making room for
             // two thousand million tokens on the word of a few characters.
             NumberFormat(t, "0", [](QstText& t, int) { t.Token(12, "2000000000"); });
             t.EndTable();
         },
         {}, QStringLiteral("Invalid number format token count: 2000000000")},
        {"a token past the count",
         [](QstText& t) {
             t.Table("NUMBERFORMATS").Token(12, "1");
             // Tokens are numbered from 0, so with a count of 1 the only valid index is 0 and
             // index 1 is already one too far.
             NumberFormat(t, "0", [](QstText& t, int) { t.Token(12, "1").Token(313, "1").Token(305, "1"); });
             t.EndTable();
         },
         {}, QStringLiteral("Invalid number format token index 1")},
        {"a token before its index",
         [](QstText& t) {
             t.Table("NUMBERFORMATS").Token(12, "1");
             // No 313 has picked a token yet, so the current index is still -1. Code 306 must
             // check the lower bound as well as the upper one, or it would write in front of the
             // array.
             NumberFormat(t, "0", [](QstText& t, int) { t.Token(12, "1").Token(306, "x"); });
             t.EndTable();
         },
         {}, QStringLiteral("Invalid number format token index -1")},
        {"a digit count past the bounds",
         [](QstText& t) {
             t.Table("NUMBERFORMATS").Token(12, "1");
             NumberFormat(t, "0", [](QstText& t, int) { t.Token(308, "100000"); });
             t.EndTable();
         },
         {}, QStringLiteral("nombre de chiffres 100000 invalide (de 0 à 1000)")},
        {"an infinite limit",
         [](QstText& t) {
             // 7FF0000000000000 is the bit pattern of plus infinity. Bits can spell values that no
             // decimal text would give, so a limit has to be checked for being finite after it is
             // decoded.
             t.Table("NUMBERFORMATS").Token(12, "1").Key("NUMBERFORMAT").Token(302, "3").Token(300, "7FF0000000000000");
             for (int s = 0; s < 4; ++s)
                 t.Key("NUMBERSUBFORMAT");
             t.EndTable();
         },
         {}, QStringLiteral("limite de condition inf invalide")},
        {"a cell of no format", [](QstText&) {}, [](QstText& t) { t.Token(6, "1,1").Token(150, "8"); },
         QStringLiteral("Number format index out of bounds: 8")},
    };
    // Calling an empty std::function throws std::bad_function_call, hence the function that does
    // nothing put in place of an empty `cells`.
    for (const auto& f : failures)
        ExpectFailsWith(WithTables(f.table, f.cells ? f.cells : [](QstText&) {}), f.expected, f.why);
}

// Fonts and styles have no ids in the file: a style names its font, and a cell its style, by
// position from 0. The test follows cell to style to font, then breaks each of these links in
// turn.
TEST_F(QstV2Tables, FontsAndStylesByPosition)
{
    // Builds two fonts and two styles, with the font number and the size of the second ones left
    // to the caller, so that the failures below differ from the good file by one value.
    auto tables = [](const QString& fontIndex, const QString& size) {
        return [=](QstText& t) {
            t.Table(QStringLiteral("CELLFONTS"));
            t.Key("CELLFONT").Token(159, "Arial").Token(164, "10");
            // Style 5 has bits 1 and 4 set and is expected back as bold and underline. Colours in
            // this table are decimal, unlike the hexadecimal ones of the number formats and
            // comments.
            t.Key("CELLFONT").Token(159, "Courier").Token(161, "255").Token(162, "5").Token(164, size)
                .Token(166, "90").Token(163, "1");
            t.EndTable().Table(QStringLiteral("CELLSTYLES"));
            t.Key("CELLSTYLE").Token(165, "0");
            // Codes 170 and 173 are borders, each a line style and a colour. They come back as
            // edges 0 and 3, the code less 170: "1,255" gives edge 0 the line style 1 and the
            // colour 255.
            t.Key("CELLSTYLE").Token(151, "3").Token(152, "2").Token(153, "1").Token(158, "65280").Token(165, fontIndex)
                .Token(167, "2").Token(170, "1,255").Token(173, "2,16711680");
            t.EndTable();
        };
    };
    ExpectLoads(File(WithTables(tables("1", "12"), [](QstText& t) {
        // Three cases: a style with a text, a style alone, and the number 0, which is the default
        // style.
        t.Token(6, "2,2").Token(81, "1").Token(104, "styled");
        t.Token(6, "3,3").Token(81, "1");
        t.Token(6, "4,4").Token(81, "0");
    })));
    // The record belongs to the workbook's cache. Cells of the same style share it, which is why
    // cell (3,3) is compared with it by address further down.
    const TssCellStyleRec* rec = Cells().GetStyleRec(2, 2);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->HorzAlign, haRight);
    EXPECT_EQ(rec->VertAlign, vaBottom);
    EXPECT_EQ(rec->WrapText, 1);
    EXPECT_EQ(rec->Indent, 2);
    EXPECT_EQ(rec->BackgroundColor, 65280u);
    // Every colour the entry leaves out is 0.
    EXPECT_EQ(rec->PatternColor, 0u);
    EXPECT_EQ(rec->FillPattern, 0);
    EXPECT_EQ(rec->Borders.Edges[0].LineStyle, 1);
    EXPECT_EQ(rec->Borders.Edges[0].Color, 255u);
    EXPECT_EQ(rec->Borders.Edges[3].Color, 16711680u);
    ASSERT_NE(rec->Font, nullptr);
    EXPECT_EQ(rec->Font->Size, 12);
    EXPECT_EQ(rec->Font->Color, 255u);
    EXPECT_EQ(rec->Font->Style, fsBold | fsUnderline);
    EXPECT_EQ(rec->Font->Rotation, 90);
    // A style alone makes a cell; the first style is the default and makes none.
    EXPECT_EQ(Cells().GetStyleRec(3, 3), rec);
    EXPECT_EQ(Cells().GetStyleRec(4, 4), q.Workbook().StyleCache().GetDefaultRec());
    // The first style entry gives only a font, so the default record must keep a neutral alignment
    // and take nothing from the second entry.
    EXPECT_EQ(q.Workbook().StyleCache().GetDefaultRec()->HorzAlign, 0);

    // Only the fonts 0 and 1 exist. No cell is written, so the number must be checked when the
    // style is read and not when a cell first uses it.
    ExpectFailsWith(WithTables(tables("5", "12"), [](QstText&) {}), QStringLiteral("police n° 5 introuvable"),
                    "a style of no font");
    ExpectFailsWith(WithTables(tables("1", "500"), [](QstText&) {}), QStringLiteral("Invalid font size: 500"),
                    "a font too large");
    // Two styles give the numbers 0 and 1, so 2 is the first one out of range.
    ExpectFailsWith(WithTables(tables("1", "12"), [](QstText& t) { t.Token(6, "1,1").Token(81, "2"); }),
                    QStringLiteral("TQstV2Reader.GetStyle: Index out of bounds"), "a cell of no style");
    ExpectFailsWith(WithTables(
                        [](QstText& t) {
                            t.Table(QStringLiteral("CELLFONTS"));
                            // The `<=` writes one font more than MaxFonts, 4097 in all, so the
                            // limit is met at the first font that exceeds it.
                            for (int i = 0; i <= TQstV2Reader::MaxFonts; ++i)
                                t.Key("CELLFONT").Token(164, "10");
                            t.EndTable();
                        },
                        [](QstText&) {}),
                    QStringLiteral("Too many fonts (at most 4096)"), "too many fonts");
    // Fonts read again under loaded styles would leave the styles pointing at freed fonts.
    ExpectFailsWith(WithTables(
                        [&](QstText& t) {
                            tables("1", "12")(t);
                            // Both tables are valid by themselves; only the second CELLFONTS after
                            // the styles makes the load fail.
                            t.Table(QStringLiteral("CELLFONTS")).Key("CELLFONT").Token(164, "9").EndTable();
                        },
                        [](QstText& t) { t.Token(6, "1,1").Token(81, "1"); }),
                    QStringLiteral("Invalid table order: CELLFONTS after CELLSTYLES"), "fonts after styles");
}

// Covers the four tables whose entries a cell names by number: conditional formats (code 85),
// locks (88), comments (89) and validation rules (91). Good numbers must reach the cell's stores,
// bad ones must stop the load, and the limit on copied rules is tried at its edge.
TEST_F(QstV2Tables, ConditionsLocksValidationsAndComments)
{
    auto tables = [](const QString& lock, const QString& rule) {
        return [=](QstText& t) {
            // Code 407 opens the first operand of a condition and has no value itself. The code
            // after it tells the kind of operand: 102 a formula, 104 a text, 105 the bits of a
            // number.
            t.Table(QStringLiteral("CONDITIONALFORMATS")).Key("CONDITIONALFORMAT").Key("CONDITIONALFORMATITEM")
                .Token(400, "1").Token(401, "3").Token(402, "FF").Token(403, "1").Token(406, "FF00").Token(407, "")
                .Token(105, kFiveBits).EndTable();
            t.Table(QStringLiteral("CONDITIONALLOCKS")).Key("CONDITIONALLOCK").Token(400, "2").Token(407, "")
                .Token(102, lock).EndTable();
            t.Table(QStringLiteral("NEWVALIDATIONCONSTRAINTS")).Key("VALIDATIONCONSTRAINT").Token(800, "")
                .Token(801, "B1").Token(407, "").Token(102, rule).Token(408, "").Token(104, "too small").EndTable();
            // The first comment takes its rich text from resource 9, and its box 1,2,30,40 must
            // come back as 1,2,31,42. The second names resource 0, which means no text, so it
            // loads without any resource.
            t.Table(QStringLiteral("COMMENTS")).Key("COMMENT").Token(3, "9").Token(12, "128").Token(21, "1,2,30,40")
                .Token(22, "FFEE").Token(41, "0,0,10,10").Key("COMMENT").Token(3, "0").EndTable();
        };
    };
    // Packs the resource together with the text because the first comment needs it even when no
    // cell uses that comment, as the last check of this test shows.
    auto file = [&](const QString& lock, const QString& rule, const std::function<void(QstText&)>& cells,
                    const QByteArray& ressource = "{\\rtf1 note}") {
        QstBuilder b;
        b.Text(WithTables(tables(lock, rule), cells).Bytes());
        b.Ressources(QstBuilder::Ressource(9, ressource));
        return b.Pack();
    };
    // Numbers from 0: the first format, lock, rule and comment are number 0.
    ExpectLoads(file(QStringLiteral("A1>1"), QStringLiteral("A1>0"), [](QstText& t) {
        t.Token(6, "1,1").Token(85, "0").Token(88, "0").Token(89, "0").Token(91, "0").Token(104, "1");
        t.Token(6, "2,2").Token(89, "1");
    }));
    // The file has one legacy format and one cell using it, which gives the sheet one entry.
    EXPECT_EQ(Sheet().MFCTable().Count(), 1);
    TssConditionalLock* lock = Cells().ConditionalLocks().GetConditionalLock(1, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->Kind(), ckExpression);
    EXPECT_NE(lock->First().Formula, nullptr);
    TssValidationConstraint* rule = Cells().ValidationConstraints().GetValidationConstraint(1, 1);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->Count(), 1);
    // The single target is the B1 of code 801.
    EXPECT_EQ(rule->Item(0).Targets().Count(), 1);
    EXPECT_EQ(Sheet().ValidationRules().GetCount(), 1);
    TssComment* comment = Cells().Comments().GetComment(1, 1);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Content, QByteArray("{\\rtf1 note}"));
    EXPECT_EQ(comment->Opacity, 128);
    EXPECT_EQ(comment->FillColor, 0xFFEEu);
    // Left, top, width and height (no resolution given: as they are).
    EXPECT_EQ(comment->Box, (TRect{1, 2, 31, 42}));
    ASSERT_NE(Cells().Comments().GetComment(2, 2), nullptr);
    EXPECT_TRUE(Cells().Comments().GetComment(2, 2)->Content.isEmpty());

    // With a single format, lock and rule, number 1 is the first that does not exist; there are
    // two comments, so theirs is 2. The first row needs no cell, since a lock is compiled when its
    // table is read.
    const struct {
        const char* why;
        QString lock;
        QString rule;
        std::function<void(QstText&)> cells;
        QString expected;
    } failures[] = {
        {"a lock that does not compile", QStringLiteral("(("), QStringLiteral("A1>0"), {},
         QStringLiteral("Invalid invalid CONDITIONALLOCK n°0")},
        {"no such format", QStringLiteral("A1"), QStringLiteral("A1>0"), [](QstText& t) { t.Token(6, "1,1").Token(85, "1"); },
         QStringLiteral("Cannot find MFC index = 1")},
        {"no such lock", QStringLiteral("A1"), QStringLiteral("A1>0"), [](QstText& t) { t.Token(6, "1,1").Token(88, "1"); },
         QStringLiteral("Cannot find lock index = 1")},
        {"no such comment", QStringLiteral("A1"), QStringLiteral("A1>0"),
         [](QstText& t) { t.Token(6, "1,1").Token(89, "2"); }, QStringLiteral("Cannot find comment index = 2")},
        {"no such rule", QStringLiteral("A1"), QStringLiteral("A1>0"), [](QstText& t) { t.Token(6, "1,1").Token(91, "1"); },
         QStringLiteral("Cannot find validation constraint index = 1")},
    };
    for (const auto& f : failures)
        ExpectFails(file(f.lock, f.rule, f.cells ? f.cells : [](QstText&) {}), QStringLiteral("Exception:\r") + f.expected,
                    f.why);
    // A rule refused by the workbook names its number and the reason.
    EXPECT_FALSE(Load(file(QStringLiteral("A1"), QStringLiteral("(("), [](QstText& t) { t.Token(6, "1,1").Token(91, "0"); })));
    // Only the start is compared, because the reason that follows comes from the workbook.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Exception:\rInvalid validation constraint = 0: "))) << message.toStdString();
    // Each cell copies the rules it names: the copies are counted over the whole file.
    const QByteArray shared = file(QStringLiteral("A1"), QStringLiteral("A1>0"), [](QstText& t) {
        // These cells name two rules, then one, then one: four copies in all, though the tables
        // hold only one format and one rule. Counting table entries would not see the difference.
        t.Token(6, "1,1").Token(85, "0").Token(91, "0");
        t.Token(6, "1,2").Token(91, "0");
        t.Token(6, "1,3").Token(85, "0");
    });
    // Four copies fit a budget of 4 and exceed a budget of 3, so the limit itself is still
    // allowed.
    for (const auto& [budget, loads] : {std::pair{4, true}, std::pair{3, false}}) {
        QBuffer buffer;
        // The data must be set before the buffer is opened, as QBuffer ignores setData on an open
        // device. A new buffer for each turn also starts reading from position 0.
        buffer.setData(shared);
        buffer.open(QIODevice::ReadOnly);
        TQstV2Reader reader(q);
        // The budget is a member of the reader and has to be set before the load, so the test
        // makes its own reader instead of using the fixture's Load.
        reader.MaxCellRules = budget;
        EXPECT_EQ(reader.LoadFromStream(buffer, message), loads) << budget;
        if (!loads)
            EXPECT_EQ(message, QStringLiteral("Exception:\rToo many conditional and validation rules in the cells (at "
                                              "most 3)"));
    }
    // A range condition: the first operand runs up to the second's marker.
    {
        QstText between = WithTables(
            [](QstText& t) {
                // One format with two items. In the first, 407 opens the operand 1 (bits
                // 3FF0000000000000) and 408 the operand 5; a reader that ignored 408 would put
                // both into the first operand.
                t.Table(QStringLiteral("CONDITIONALFORMATS")).Key("CONDITIONALFORMAT").Key("CONDITIONALFORMATITEM")
                    .Token(400, "1").Token(401, "1").Token(407, "").Token(105, "3FF0000000000000").Token(408, "")
                    .Token(105, kFiveBits).Token(404, "1").Key("CONDITIONALFORMATITEM").Token(400, "2").Token(407, "")
                    .Token(102, "A1>2").EndTable();
            },
            [](QstText&) {});
        QBuffer buffer;
        const QByteArray bytes = File(between);
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TQstV2Reader reader(q);
        ASSERT_TRUE(reader.LoadFromStream(buffer, message)) << message.toStdString();
        // The legacy formats are kept by the reader under their table number, not by the document,
        // so `reader` must outlive this reference.
        const TssOldMFC& legacy = reader.GetOldMFC(0);
        ASSERT_EQ(legacy.Items.size(), 2u);
        const TssConditionalFormula& range = *legacy.Items[0]->Condition;
        ASSERT_NE(range.First().Value, nullptr);
        ASSERT_NE(range.Second().Value, nullptr);
        EXPECT_EQ(range.First().Value->AsNumber(), 1);
        EXPECT_EQ(range.Second().Value->AsNumber(), 5);
        // The flag is the reverse of what the file holds: code 404 is 1 here and StopIfTrue is
        // false.
        EXPECT_FALSE(legacy.Items[0]->StopIfTrue);
        EXPECT_NE(legacy.Items[1]->Condition->First().Formula, nullptr);
        // Numbers count formats, not their items: two items still make one format, so 1 is out of
        // range.
        EXPECT_THROW(reader.GetOldMFC(1), Exception);
    }
    // The comment's rich text must be among the resources.
    QstBuilder missing;
    // The same valid tables packed without resource 9. No cell names the comment, yet the load
    // fails, so the text is fetched when the table is read.
    missing.Text(WithTables(tables("A1", "A1>0"), [](QstText&) {}).Bytes());
    EXPECT_FALSE(Load(missing.Pack()));
    EXPECT_TRUE(message.startsWith(QStringLiteral("EAssertionFailed:\r"))) << message.toStdString();
}

// Gives the settings values that mostly differ from one another, so that two codes read into each
// other's field would show. A second load without these sections then checks that the document
// goes back to its defaults.
TEST_F(QstV2Tables, PrintingSections)
{
    QstText t;
    t.Section(QStringLiteral("PRINTINGPAGESETUP")).Key("GLOBALS");
    t.Token(500, "0").Token(501, "0").Token(502, "8").Token(503, "1000").Token(504, "1").Token(505, "2000");
    // Margins are left, top, right and bottom, so "1,2,3,4" is the corner (1,2) and the corner
    // (3,4). The box of a comment, by contrast, gives a width and a height.
    t.Token(506, "1,2,3,4").Token(507, "5,6,7,8").Token(508, "1").Token(509, "1").Token(510, "1").Token(511, "80");
    t.Token(512, "0");
    // The three alignments are 550 for the centre, 551 for the right and 552 for the left. The 7
    // is deliberately not a valid one and is expected to read as 1.
    t.Key("PAGEHEADER").Token(23, "Arial,0,12,1,FF").Token(550, "0").Token(551, "2").Token(552, "7");
    // A repeated code adds a line to the text instead of replacing it, so the centre ends with two
    // lines in file order.
    t.Token(553, "centre").Token(553, "second").Token(554, "right").Token(555, "left");
    t.Key("PAGEFOOTER").Token(555, "foot");
    t.EndSection();
    t.Section(QStringLiteral("PDFEXPORTSETUP")).Token(601, "Author").Token(602, "Subject").Token(603, "Keys");
    // The file holds passwords in scrambled form, so the test scrambles them with the same
    // function the application uses and expects the plain text back.
    t.Token(604, "Creator").Token(610, "1").Token(611, ScrambleSettingValue(QStringLiteral("user")));
    t.Token(612, ScrambleSettingValue(QStringLiteral("owner"))).Token(613, "1").Token(614, "1").Token(617, "1");
    t.Token(630, "0").EndSection();
    ExpectLoads(File(t));
    const TQstPrinterPageSetup& setup = q.Printing().PageSetup;
    EXPECT_FALSE(setup.CenterOnPageH);
    EXPECT_FALSE(setup.CenterOnPageV);
    EXPECT_EQ(setup.DMPaper, 8);
    EXPECT_EQ(setup.PrintFooter, 1000);
    EXPECT_TRUE(setup.GrayShading);
    EXPECT_EQ(setup.PrintHeader, 2000);
    EXPECT_EQ(setup.Margins, QRect(QPoint(1, 2), QPoint(3, 4)));
    EXPECT_EQ(setup.MinMargins, QRect(QPoint(5, 6), QPoint(7, 8)));
    EXPECT_EQ(setup.Orientation, 1);
    EXPECT_EQ(setup.PageOrder, 1);
    EXPECT_TRUE(setup.ReverseTitlesOnEvenPages);
    EXPECT_EQ(setup.ScaleFactor, 80);
    EXPECT_EQ(setup.ScaleMode, 0);
    EXPECT_EQ(setup.PageHeader.Font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(setup.PageHeader.Font.pointSize(), 12);
    EXPECT_EQ(setup.PageHeader.CenterTextAlignY, 0);
    EXPECT_EQ(setup.PageHeader.RightTextAlignY, 2);
    EXPECT_EQ(setup.PageHeader.LeftTextAlignY, 1);
    EXPECT_EQ(setup.PageHeader.CenterText, (QStringList{QStringLiteral("centre"), QStringLiteral("second")}));
    // A header or footer of the file starts empty: no default page number or date.
    EXPECT_EQ(setup.PageHeader.RightText, QStringList{QStringLiteral("right")});
    EXPECT_EQ(setup.PageHeader.LeftText, QStringList{QStringLiteral("left")});
    // The footer gives only a left text. Its right text must be empty, while a document without
    // the section has "[Date Printed]" there.
    EXPECT_TRUE(setup.PageFooter.RightText.isEmpty());
    EXPECT_EQ(setup.PageFooter.LeftText, QStringList{QStringLiteral("foot")});
    const TQstPDFExportOptions& pdf = q.Printing().PDFExportOptions;
    EXPECT_EQ(pdf.Author, QStringLiteral("Author"));
    EXPECT_EQ(pdf.Subject, QStringLiteral("Subject"));
    EXPECT_EQ(pdf.Keywords, QStringLiteral("Keys"));
    EXPECT_EQ(pdf.Creator, QStringLiteral("Creator"));
    EXPECT_FALSE(pdf.OpenDocumentAfterExport);
    EXPECT_TRUE(pdf.Security.Enabled);
    EXPECT_EQ(pdf.Security.UserPassword, QStringLiteral("user"));
    EXPECT_EQ(pdf.Security.OwnerPassword, QStringLiteral("owner"));
    EXPECT_EQ(pdf.Security.KeyLength, 1);
    // Only the permissions the file grants.
    EXPECT_EQ(pdf.Security.Permissions(), qpdfAllowPrint | qpdfAllowComment);

    // Without the sections, the defaults.
    ExpectLoads(File(QstText()));
    EXPECT_EQ(q.Printing().PageSetup.PageFooter.RightText, QStringList{QStringLiteral("[Date Printed]")});
    EXPECT_EQ(q.Printing().PDFExportOptions.Security.Permissions(), qpdfAllowAll);
}

// Patterns are read after the grid because they name its sheet and its components by id. The good
// file comes first, then one whose key is dropped without failing the load, then the ones that
// must be refused.
TEST_F(QstV2Tables, TranspositionsAndPatterns)
{
    // A grid with an edit (id 77) in A1 and a hyperlink (id 78) in B1.
    auto file = [](const std::function<void(QstText&)>& pattern, bool withTransposition = false) {
        return WithTables([](QstText&) {},
                          [](QstText& t) {
                              // Code 166 is the place of a component as column and row from 0, so
                              // "1,0" is B1. Under CELLFONT the same code is the rotation.
                              t.Token(8, "EDIT").Token(166, "0,0").Token(2, "77").Token(25, "E");
                              t.Token(8, "HYPERLINK").Token(166, "1,0").Token(2, "78").Token(25, "H");
                          },
                          [&](QstText& t) {
                              if (withTransposition)
                                  t.Table(QStringLiteral("TRANSPDEFS")).Key("TRANSPDEF").Token(2, "3").Token(10, "T")
                                      .Token(11, "a").Token(11, "b").EndTable();
                              t.Table(QStringLiteral("PATTERNBUILDERS")).Key("PATTERNBUILDER");
                              pattern(t);
                              t.EndTable();
                          });
    };
    ExpectLoads(File(file(
        [](QstText& t) {
            // Ranges are left, top, right, bottom. The model (41) is one row high and the area
            // (42) three, so the pattern has 3 / 1 = 3 items. The sheet (13) comes before the key
            // (900), which needs it to find components.
            t.Token(2, "5").Token(10, "Lines").Token(13, "7").Token(14, "0").Token(41, "1,1,3,1").Token(42, "1,1,3,3");
            t.Token(701, "1").Token(900, "77").Token(407, "").Token(104, "Already there");
        },
        true)));
    ASSERT_EQ(q.Transpositions().size(), 1u);
    EXPECT_EQ(q.Transpositions()[0].Name, QStringLiteral("T"));
    EXPECT_EQ(q.Transpositions()[0].Items, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    auto& sheet = *q.Workbook().QstSheet(0);
    ASSERT_EQ(sheet.GetPatternCount(), 1);
    const TQstPatternBuilder& pattern = *sheet.GetPattern(0);
    EXPECT_EQ(pattern.Id(), 5);
    EXPECT_EQ(pattern.Name, QStringLiteral("Lines"));
    EXPECT_EQ(pattern.Model, ssRect(1, 1, 3, 1));
    EXPECT_EQ(pattern.Area, ssRect(1, 1, 3, 3));
    EXPECT_EQ(pattern.GetItemCount(), 3);
    EXPECT_FALSE(pattern.AddLine);
    EXPECT_TRUE(pattern.DelLine);
    // Filtering needs the row heights adjusted.
    EXPECT_TRUE(pattern.FilterAllowed);
    EXPECT_TRUE(pattern.AdjustHeights);
    ASSERT_EQ(pattern.Key().Components().size(), 1u);
    EXPECT_EQ(pattern.Key().Components()[0]->Name(), QStringLiteral("E"));
    ASSERT_NE(pattern.Key().MessageValue(), nullptr);
    EXPECT_EQ(pattern.Key().MessageValue()->GetText(), QStringLiteral("Already there"));

    // A key message that does not read leaves the pattern without key; the load goes on.
    ExpectLoads(File(file([](QstText& t) {
        // Code 42 is left out, which is allowed: the area is then the model alone. The component
        // 77 is valid, but the key is dropped as a whole when its message does not compile.
        t.Token(13, "7").Token(41, "1,1,3,1").Token(900, "77").Token(408, "").Token(102, "((");
    })));
    ASSERT_EQ(q.Workbook().QstSheet(0)->GetPatternCount(), 1);
    EXPECT_TRUE(q.Workbook().QstSheet(0)->GetPattern(0)->Key().IsEmpty());

    // Ids in the file are hexadecimal while the messages print them in decimal: sheet "63" is
    // reported as 99, and component "123" as 291. For the ranges, the area must start at the
    // model's top left corner and its height must be a multiple of the model's, which 3 rows for a
    // model of 2 are not.
    const struct {
        const char* why;
        std::function<void(QstText&)> pattern;
        QString expected;
    } failures[] = {
        {"an unknown sheet", [](QstText& t) { t.Token(13, "63"); },
         QStringLiteral("TQstV2Reader.FromQstV2: unknown sheet ID=99")},
        {"a key before the sheet", [](QstText& t) { t.Token(900, "77").Token(13, "7"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: unknown sheet when reading code 900")},
        {"a key id that is not hexadecimal", [](QstText& t) { t.Token(13, "7").Token(900, "77,ZZ"); },
         QStringLiteral("TQstPatternKey.FromQstV2: invalid ID = ZZ")},
        {"a key id of no component", [](QstText& t) { t.Token(13, "7").Token(900, "123"); },
         QStringLiteral("TQstPatternKey.FromQstV2: internal error Id=291 not found in qst")},
        {"an initial range of a part of an item",
         [](QstText& t) { t.Token(13, "7").Token(41, "1,1,3,2").Token(42, "1,1,3,3"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: invalid FDesignBaseRange, Height=3, PatternHeight=2")},
        {"an initial range elsewhere", [](QstText& t) { t.Token(13, "7").Token(41, "1,1,3,1").Token(42, "2,1,3,2"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: invalid FDesignBaseRange, TopLeft <> Pattern.TopLeft")},
        {"no model block", [](QstText& t) { t.Token(13, "7"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: invalid FDesignBaseRange, Height=0, PatternHeight=0")},
        {"a model block off the sheet", [](QstText& t) { t.Token(13, "7").Token(41, "1,1,3,99999999"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: invalid FDesignBaseRange, Height=0, PatternHeight=0")},
        {"a model block of most of the sheet",
         [](QstText& t) { t.Token(13, "7").Token(41, "1,1,4095,1048574"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: model block of 4293910530 cells (at most 1048576)")},
        {"no sheet", [](QstText& t) { t.Token(41, "1,1,3,1"); },
         QStringLiteral("TQstPatternBuilder.FromQstV2: unknown sheet")},
    };
    for (const auto& f : failures)
        ExpectFailsWith(file(f.pattern), f.expected, f.why);
    // The component's name in this message is translated, so the check runs in both languages. Id
    // 78 does exist in the grid; it is refused for its kind, not because it was not found.
    InBoth([&](int language) {
        ExpectFailsWith(file([](QstText& t) { t.Token(13, "7").Token(900, "78"); }),
                        language == lgFrench ? QStringLiteral("Invalid component Hyperlien in pattern key")
                                             : QStringLiteral("Invalid component Hyperlink in pattern key"),
                        "a hyperlink in a key");
    });
}

// The passes walk a text of millions of lines: reading them must not copy them.
TEST(QstV2Tokens, ReadingSharesTheLinesWithTheirBlock)
{
    // The text is pairs of lines, a code and then its value. Code 0 marks a keyword, so this is
    // the token 12 with the value "x", followed by the keyword EOF.
    const QStringList lines{QStringLiteral("12"), QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("EOF")};
    TQstV2Tokens tokens(lines);
    // Goes past the token 12 straight to the next keyword; Restart then comes back to the first
    // pair, as each pass over the text does.
    tokens.NextKeyword();
    EXPECT_TRUE(tokens.AtEnd());
    tokens.Restart();
    tokens.Next();
    EXPECT_EQ(tokens.Code(), 12);
    EXPECT_EQ(tokens.Value(), QStringLiteral("x"));
    // A QStringList is shared until someone writes to it. isDetached stays false only while
    // `tokens` still holds the same block; one access through a non-const operator in the reader
    // would copy the list and leave `lines` as the only owner of its own.
    EXPECT_FALSE(lines.isDetached());
}

} // namespace
