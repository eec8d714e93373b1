/*
 * Exercises repeating cell patterns on a questionnaire sheet, and the groups of sheets copied per
 * item, against a real workbook with its calculation engine. Most tests fill cells and bind
 * components, load a pattern from a short XML element, change its number of items, then read back
 * cells, formulas, ranges and messages. Components have to be bound before a pattern whose key
 * refers to them is loaded, because the key names them by index. Positions follow from item height
 * times items added or removed, within the pattern's own columns. Cells count from 1 as column
 * then row, while print rectangles count from 0.
 */
#include "QstTestSupport.h"

#include "common/text/LocaleFormats.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/xlsx/ssXLSXExportInfos.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to stand in the
// namespace of QString, which these macros open when Qt is built inside one. With it a failed
// comparison shows the quoted text instead of a list of the string's characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Fixture with a workbook in Answer mode and one sheet named "S". The unnamed namespaces reopened
// further down are one namespace within this translation unit, so the tests there use this same
// class. GoogleTest builds a new fixture for each test, so sheets, components and patterns do not
// carry over.
class QstPattern : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        // Formulas need the tokenizer's table and the functions, which start-up makes.
        InstallCalculationEngine();
        // The first sheet added has index 0, which is what s="0" in the pattern elements refers
        // to.
        sheet = q.Workbook().AddQstSheet(QStringLiteral("S"));
    }
    // Reads one p element and returns the builder made from it, passed out of the callback through
    // the captured pointer. An exception thrown while loading reaches the caller, which the test
    // of bad elements depends on. The byte array from toUtf8 is a temporary that lives until the
    // WithElement call ends, so the character pointer holds during the parse.
    TQstPatternBuilder* Load(const QString& xml)
    {
        TQstPatternBuilder* p = nullptr;
        WithElement(xml.toUtf8().constData(), [&](TSAXElement& e) { p = TQstPatternBuilder::LoadFromXml(q, e); });
        return p;
    }
    // Component indexes follow the order of these calls, starting at 0. A key entry with i="0"
    // therefore means the first component bound in the test, and swapping two Bind calls changes
    // which cells the key covers.
    TQstComponentEdit* Bind(int col, int row, const QString& name)
    {
        auto* c = new TQstComponentEdit(&q);
        c->SetName(name);
        q.SetCellComponent(*sheet, ssPoint(col, row), c);
        return c;
    }
    // Enters text the way a cell takes input, so a text starting with "=" becomes a formula.
    // SetInput reports circular references through the last argument, which is dropped here.
    void Put(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    // A cell without a value gives an empty string, the same answer as a cell holding an empty
    // text, so comparing with QString() checks that nothing visible is there. Numbers are turned
    // into text.
    QString Text(int col, int row) const
    {
        const TssValue* v = sheet->GetValue(col, row);
        return v ? (v->IsString() ? v->GetText() : QString::number(v->AsNumber())) : QString();
    }
    // Writes the formula back from its parsed form, so the references show where row moves have
    // taken them: "=A5" typed into a cell reads "=A9" after four rows are inserted above row 5. A
    // cell holding a constant or nothing gives an empty string.
    QString FormulaText(int col, int row) const
    {
        TssCell cell(sheet, col, row);
        return cell.GetFormula() ? cell.GetFormula()->ToTextForWorkbook() : QString();
    }
    // A conditional format of one "> 0" rule over `range`, the next priority.
    TssMFC* AddFormat(const TssRect& range)
    {
        auto f = std::make_unique<TssMFC>(sheet);
        f->Ranges().Add(range);
        auto* rule = f->AddRule<TssMFCRuleClassic>();
        // The format is not in the table yet, so the count plus one gives 1 to the first format, 2
        // to the second, and so on.
        rule->Priority = sheet->MFCTable().Count() + 1;
        QString error;
        EXPECT_TRUE(rule->Condition().SetupFromWorkbookText(error, QStringLiteral("=0"), QString(), coGreater,
                                                            ckCellValue));
        // The table takes ownership; the raw pointer handed back lets a test read the format's
        // ranges after the items have changed.
        return sheet->MFCTable().Add(std::move(f));
    }

    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* sheet = nullptr;
};

// A faulty element has to fail with the full message in the language in force, and must not leave
// a half-built pattern registered in the sheet.
TEST_F(QstPattern, BadPatternElementsAreClearLoadErrors)
{
    struct Case {
        const char* xml;
        const char* french;
        const char* english;
    };
    // The numbers in the messages come from the ranges: A2:Z1000001 is 1,000,000 rows by 26
    // columns, hence 26,000,000 cells. A1:B3 has 3 rows, which items of 2 rows cannot fill evenly.
    // A1:B4 has 4 rows and would divide evenly, so that case fails for starting at row 1 while the
    // model starts at row 2.
    const Case cases[] = {
        {"<p s=\"0\" name=\"P\"/>", "Motif \"P\" : zone du modèle vide ou illisible",
         "Pattern \"P\": its model range is empty or unreadable"},
        {"<p s=\"0\" name=\"P\" range=\"not a range\"/>", "Motif \"P\" : zone du modèle vide ou illisible",
         "Pattern \"P\": its model range is empty or unreadable"},
        {"<p s=\"0\" name=\"P\" range=\"A:B\"/>", "Motif \"P\" : un motif ne peut pas prendre des colonnes entières",
         "Pattern \"P\": a pattern cannot take whole columns"},
        {"<p s=\"0\" name=\"P\" range=\"A2:Z1000001\"/>",
         "Motif \"P\" : son bloc modèle compte 26000000 cellules (au plus 1048576)",
         "Pattern \"P\": its model block holds 26000000 cells (at most 1048576)"},
        {"<p s=\"0\" name=\"P\" range=\"A1:B2\" irange=\"A1:B3\"/>",
         "Motif \"P\" : sa zone initiale (3 lignes) ne compte pas un nombre entier de lignes de motif (2 lignes chacune)",
         "Pattern \"P\": its initial range (3 rows) is not a whole number of items (2 rows each)"},
        {"<p s=\"0\" name=\"P\" range=\"A2:B3\" irange=\"A1:B4\"/>",
         "Motif \"P\" : sa zone initiale ne part pas de la première cellule du modèle ou n'en a pas les colonnes",
         "Pattern \"P\": its initial range does not start at the model's first cell or does not span its columns"},
        {"<p s=\"5\" name=\"P\" range=\"A1:B2\"/>", "Motif \"P\" : la feuille n° 5 n'existe pas",
         "Pattern \"P\": sheet 5 does not exist"},
        {"<p s=\"0\" name=\"P\" range=\"A1:B2\"><key><components><c i=\"3\"/></components></key></p>",
         "Motif \"P\" : sa clé renvoie au composant n° 3, qui n'existe pas",
         "Pattern \"P\": its key refers to component 3, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The element is loaded again under each language, because the caught message is compared
        // with the text of that language.
        InBoth([&](int language) {
            try {
                Load(QString::fromUtf8(c.xml));
                // Reached when Load returns without throwing. Without this line an accepted
                // element would go unnoticed, since the message is compared in the handler alone.
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message().toStdString(), std::string(language == lgFrench ? c.french : c.english));
            }
            // Checked after the handler, so a pattern added to the sheet before the error was
            // found would be caught here too.
            EXPECT_EQ(sheet->GetPatternCount(), 0);
        });
    }
    // A sheet-qualified range and a missing initial range are fine.
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"S!A1:B2\" addline=\"1\" estcount=\"-4\"/>"));
    // With no irange the initial range is the model itself, which makes one item. The estimate of
    // -4 is raised to 1, a missing delline reads as false, and a sheet without a print area gives
    // a print tail of -1.
    EXPECT_EQ(p->Initial, p->Model);
    EXPECT_EQ(p->GetItemCount(), 1);
    EXPECT_EQ(p->EstimatedCount, 1);
    EXPECT_TRUE(p->AddLine);
    EXPECT_FALSE(p->DelLine);
    EXPECT_EQ(p->PrintTail, -1);
}

// Items of P are two rows high, so adding n of them moves what lies under columns A:B down by 2n
// rows. Two items take the pattern at A5:B5 to row 9, while D5:E5 keeps its place because it
// shares no column with P.
TEST_F(QstPattern, AppendDeleteAndInsertKeepOtherPatternsAndReferences)
{
    Bind(1, 1, QStringLiteral("Name"));
    Put(2, 1, QStringLiteral("model"));
    Put(2, 2, QStringLiteral("=B1"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B2\" addline=\"1\"/>"));
    Put(1, 5, QStringLiteral("below"));
    TQstPatternBuilder* below = Load(QStringLiteral("<p s=\"0\" name=\"Q\" range=\"A5:B5\"/>"));
    Put(4, 5, QStringLiteral("beside"));
    TQstPatternBuilder* beside = Load(QStringLiteral("<p s=\"0\" name=\"R\" range=\"D5:E5\"/>"));
    Put(6, 1, QStringLiteral("=A5"));   // a reference into the pattern below
    p->AppendItems(2);
    EXPECT_EQ(p->GetItemCount(), 3);
    EXPECT_EQ(below->Model, ssRect(1, 9, 2, 9));
    EXPECT_EQ(below->Area, ssRect(1, 9, 2, 9));
    EXPECT_EQ(beside->Model, ssRect(4, 5, 5, 5));
    EXPECT_EQ(Text(1, 9), "below");
    EXPECT_EQ(Text(4, 5), "beside");
    EXPECT_EQ(FormulaText(6, 1), "=A9");
    // New items: content copied with references moved, components bound, inputs empty.
    EXPECT_EQ(Text(2, 3), "model");
    EXPECT_EQ(FormulaText(2, 4), "=B3");
    EXPECT_EQ(sheet->GetCellComponent(1, 5)->Name(), "Name");
    int item = 0;
    // Items are numbered from 1. With two rows each, rows 5 and 6 form the third item, and row 4
    // is the second row of the second one.
    EXPECT_EQ(sheet->GetPatternAt(1, 6, item), p);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(sheet->GetPatternNumber(2, 4), 2);
    // Inserting after the first item moves the pattern below again.
    p->InsertItemsAt(1, 1);
    EXPECT_EQ(p->GetItemCount(), 4);
    EXPECT_EQ(below->Model.GetTop(), 11);
    EXPECT_EQ(FormulaText(6, 1), "=A11");
    // Position 9 lies beyond the four items, so the call must throw before it changes anything;
    // the count on the next line shows that.
    EXPECT_THROW(p->InsertItemsAt(9, 1), Exception);
    EXPECT_EQ(p->GetItemCount(), 4);
    // Deleting every item does nothing; one less leaves the model.
    p->DeleteLastItems(4);
    p->DeleteLastItems(0);
    EXPECT_EQ(p->GetItemCount(), 4);
    // Three items of two rows leave, so the pattern below goes from row 11 back to 5 and the
    // reference to it returns to its first text.
    p->DeleteLastItems(3);
    EXPECT_EQ(p->GetItemCount(), 1);
    EXPECT_EQ(below->Model, ssRect(1, 5, 2, 5));
    EXPECT_EQ(Text(1, 5), "below");
    EXPECT_EQ(FormulaText(6, 1), "=A5");
    EXPECT_EQ(beside->Model, ssRect(4, 5, 5, 5));
}

// Whether the new rows fit has to be settled before any row moves: after each refusal the item
// count, the lowest used cell and the reference must be as they were.
TEST_F(QstPattern, ItemsNeverPushUsedRowsOffTheSheet)
{
    Put(2, 1, QStringLiteral("model"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B2\"/>"));
    Put(1, ssMaxRow - 2, QStringLiteral("last"));
    // Moved by the four rows of two items, this reference would point at row 1048577, one past the
    // 1048576 rows of an xlsx sheet.
    Put(3, 1, QStringLiteral("=A1048573"));
    // Two items need four rows, but the cell at ssMaxRow - 2 has just two rows under it.
    EXPECT_THROW(p->AppendItems(2), Exception);
    EXPECT_THROW(p->InsertItemsAt(1, 2), Exception);
    // 1 << 30 items of two rows make 2^31 rows, one more than a signed 32-bit int can hold. A row
    // count computed in int would overflow here, so this case guards the fit check against huge
    // counts as well.
    EXPECT_THROW(p->AppendItems(1 << 30), Exception);
    EXPECT_EQ(p->GetItemCount(), 1);
    EXPECT_EQ(Text(1, ssMaxRow - 2), "last");
    EXPECT_EQ(FormulaText(3, 1), "=A1048573");
    p->AppendItems(1);   // two rows still fit
    EXPECT_EQ(Text(1, ssMaxRow), "last");
}

// The key spans two components, so an item is a duplicate when both of its key cells match those
// of another item. One equal cell is not enough.
TEST_F(QstPattern, KeyRefusesADuplicateItem)
{
    TQstComponentEdit* first = Bind(1, 1, QStringLiteral("First"));
    TQstComponentEdit* last = Bind(2, 1, QStringLiteral("Last"));
    q.AddComponent(nullptr);
    TQstPatternBuilder* p = Load(
        QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:C1\"><key><msgv>Already there</msgv><components><c i=\"0\"/>"
                       "<c i=\"1\"/></components></key></p>"));
    ASSERT_FALSE(p->Key().IsEmpty());
    EXPECT_EQ(p->Key().GetKeyPoints(), (std::vector<TssPoint>{ssPoint(1, 1), ssPoint(2, 1)}));
    p->AppendItems(2);
    Put(1, 1, QStringLiteral("Ann"));
    Put(2, 1, QStringLiteral("Smith"));
    Put(1, 2, QStringLiteral("ann"));
    QString message;
    // The text passed in is the input being tried, not yet stored: B2 is still empty. The pair
    // "ann" and "SMITH" matches "Ann" and "Smith" of row 1, since the default comparison ignores
    // case. "Jones" breaks the match, and an empty input is accepted.
    EXPECT_FALSE(p->Key().CheckInput(*sheet, 2, 2, QStringLiteral("SMITH"), message));
    EXPECT_EQ(message, "Already there");
    EXPECT_TRUE(p->Key().CheckInput(*sheet, 2, 2, QStringLiteral("Jones"), message));
    EXPECT_TRUE(p->Key().CheckInput(*sheet, 2, 2, QString(), message));
    // A blank key cell is never compared.
    EXPECT_TRUE(p->Key().CheckInput(*sheet, 2, 3, QStringLiteral("Smith"), message));
    // Ordinal comparison keeps case apart.
    q.Workbook().SetTextComparisonMode(2);
    EXPECT_TRUE(p->Key().CheckInput(*sheet, 2, 2, QStringLiteral("SMITH"), message));
    // The last names are now spelled alike, but A2 holds "ann" against "Ann" in A1, so the items
    // still differ. Storing "Ann" in A2 makes both cells equal, and the same input is refused.
    EXPECT_TRUE(p->Key().CheckInput(*sheet, 2, 2, QStringLiteral("Smith"), message));
    Put(1, 2, QStringLiteral("Ann"));
    EXPECT_FALSE(p->Key().CheckInput(*sheet, 2, 2, QStringLiteral("Smith"), message));
    q.Workbook().SetTextComparisonMode(0);
    // A cell outside the key is not checked.
    EXPECT_TRUE(p->Key().CheckInput(*sheet, 3, 2, QStringLiteral("x"), message));
    (void)first, (void)last;
}

// The message formula is written for the first item and evaluated for the item that already holds
// the key, not for the one being typed.
TEST_F(QstPattern, KeyMessageFollowsTheItem)
{
    Bind(1, 1, QStringLiteral("Code"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B1\"><key><msgf>\"Same as \"&amp;B1</msgf>"
                                                "<components><c i=\"0\"/></components></key></p>"));
    p->AppendItems(2);
    Put(2, 1, QStringLiteral("line 1"));
    Put(2, 2, QStringLiteral("line 2"));
    Put(2, 3, QStringLiteral("line 3"));
    Put(1, 2, QStringLiteral("X"));
    QString message;
    EXPECT_FALSE(p->Key().CheckInput(*sheet, 1, 3, QStringLiteral("x"), message));
    EXPECT_EQ(message, "Same as line 2");
}

// The print tail is the number of printed rows under the pattern, taken when the pattern is
// loaded. The area ends at row 15 and the model at row 10, which gives 5.
TEST_F(QstPattern, PrintTailFiveAndNone)
{
    sheet->PrintArea().SetFromText(QStringLiteral("A1:D15"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A9:B10\"/>"));
    EXPECT_EQ(p->PrintTail, 5);
    sheet->RowHeader().SetSize(11, 40);
    p->AppendItems(2);
    // Three items of two rows fill rows 9 to 14, and the tail of 5 takes the print area to row 19,
    // which is 18 counted from 0.
    EXPECT_EQ(sheet->GetPrintRect().Bottom, 14 + 4);
    EXPECT_EQ(sheet->PrintArea().GetRect().Bottom, 18);
    // Without adjusted heights the rows below keep theirs.
    EXPECT_EQ(sheet->RowHeader().GetSize(11), 40);
    sheet->PrintArea().SetFromText(QStringLiteral("A1:D15"));
    // Rows 13 and 14 lie within the print area, but columns F:G lie outside A:D, so this pattern
    // has no tail.
    TQstPatternBuilder* q2 = Load(QStringLiteral("<p s=\"0\" name=\"Q\" range=\"F13:G14\"/>"));
    EXPECT_EQ(q2->PrintTail, -1);
}

// A copied sheet needs builders of its own that refer to its own cells. Deleting the first sheet
// before the checks means a clone still leaning on the old sheet or pattern could not pass
// unnoticed.
TEST_F(QstPattern, SheetCopiesCloneTheirPatterns)
{
    Bind(1, 1, QStringLiteral("Name"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B1\"><key><msgf>\"dup \"&amp;B1</msgf>"
                                                "<components><c i=\"0\"/></components></key></p>"));
    p->AppendItems(1);
    auto* copy = QstSheetOf(q.Workbook().CopySheet(*sheet, QStringLiteral("Copy")));
    q.Workbook().RemoveSheet(sheet, TssRemoveSheetMode::Delete);
    ASSERT_EQ(copy->GetPatternCount(), 1);
    TQstPatternBuilder* clone = copy->GetPattern(0);
    EXPECT_NE(clone, p);
    EXPECT_EQ(clone->Sheet(), copy);
    EXPECT_EQ(clone->GetItemCount(), 2);
    EXPECT_EQ(copy->GetCellInfo(1, 1)->Pattern(), clone);
    clone->AppendItems(1);
    bool circular = false;
    copy->SetInput(1, 1, QStringLiteral("A"), circular);
    copy->SetInput(2, 3, QStringLiteral("third"), circular);
    QString message;
    // The copy came with two items and gained a third, whose input "a" repeats "A" in row 1. The
    // message reads B1 of that first item, which is empty, and so ends after "dup "; "third" in B3
    // must not show up.
    EXPECT_FALSE(clone->Key().CheckInput(*copy, 1, 3, QStringLiteral("a"), message));
    EXPECT_EQ(message, "dup ");
}

// Two appended items move the component "Alone" from A5 to A7. The pattern's footer name sits at
// A4, the first row under its three items.
TEST_F(QstPattern, ExportNamesOfPatternsAndGroups)
{
    Bind(1, 1, QStringLiteral("Name"));
    Bind(1, 5, QStringLiteral("Alone"));
    Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B1\"/>"))->AppendItems(2);
    TssXSLXQstExportInfos infos;
    sheet->FillExportInfos(infos);
    QStringList names;
    for (const auto& n : infos.ExtraDefinedNames)
        names << n.name + QLatin1Char('@') + CellRefToStr(n.cell.GetCol(), n.cell.GetRow(), false, false);
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "P?Name@A1 Alone@A7 P.FOOTER@A4");

    // A group sheet without a component named like the group gets ".MO" at its first free cell.
    auto* grouped = q.Workbook().AddQstSheet(QStringLiteral("G"));
    TQstMultitabGroup group(&q);
    group.Name = QStringLiteral("Site");
    group.AddMaster(grouped);
    bool circular = false;
    grouped->SetInput(1, 1, QStringLiteral("x"), circular);
    grouped->SetInput(2, 1, QStringLiteral("y"), circular);
    // The far cell stretches the used range to a million rows, while A1 and B1 are the sole cells
    // taken in row 1. The first free cell is still C1, found along the row.
    grouped->SetInput(1, 1000000, QStringLiteral("far"), circular);
    TssXSLXQstExportInfos more;
    grouped->FillExportInfos(more);
    ASSERT_EQ(more.ExtraDefinedNames.size(), 1u);
    EXPECT_EQ(more.ExtraDefinedNames[0].name, "Site.MO");
    EXPECT_EQ(more.ExtraDefinedNames[0].cell, ssPoint(3, 1));
    ASSERT_EQ(more.AdditionalValues.size(), 1u);
    // The group is a local and is destroyed before the fixture's workbook, so the sheet must let
    // go of it first.
    grouped->SetGroup(nullptr);
}

// Fixture for sheet groups. It starts without any sheet, so each test decides the sheet indexes
// through the order in which it calls Sheet.
class QstGroup : public QstLanguageTest {
protected:
    TQstSheet* Sheet(const QString& name) { return q.Workbook().AddQstSheet(name); }
    // Reads a group through the given format version, which decides the attributes that count. If
    // loading throws, the unique_ptr frees the partly read group while the exception passes to the
    // caller.
    std::unique_ptr<TQstMultitabGroup> Read(const char* xml, int version)
    {
        auto group = std::make_unique<TQstMultitabGroup>(&q);
        WithElement(xml, [&](TSAXElement& e) { group->LoadFromXml(e, version); });
        return group;
    }
    TQuestionnaire q{TQuestionnaire::Answer};
};

TEST_F(QstGroup, NamesFlagsAndItems)
{
    TQstSheet* visible = Sheet(QStringLiteral("Main"));
    TQstSheet* hidden = Sheet(QStringLiteral("Extra"));
    Sheet(QStringLiteral("Other"));
    hidden->SetHidden(true);
    // The s elements name sheets by index: 0 is "Main" and 1 is the hidden "Extra". In version 2
    // add="1" allows adding and deleting even though del is "0".
    auto two = Read("<g name=\"Site\" add=\"1\" del=\"0\"><sheets><s i=\"0\"/><s i=\"1\"/></sheets></g>", 2);
    EXPECT_TRUE(two->IsAddDeleteAllowed());
    EXPECT_TRUE(two->IsRenameAllowed());
    // The first master, which is visible, gives its copy the item's text as it stands. The hidden
    // second one adds its own name, so that "Paris" becomes "Paris-Extra" and the two copies do
    // not clash. Characters a sheet name cannot hold go through SanitizeName.
    EXPECT_EQ(two->GetNewSheetName(0, QStringLiteral("Paris")), "Paris");
    EXPECT_EQ(two->GetNewSheetName(1, QStringLiteral("Paris")), "Paris-Extra");
    EXPECT_EQ(two->GetNewSheetName(0, QStringLiteral("a/b")), TssSheet::SanitizeName(QStringLiteral("a/b")));
    try {
        two->GetNewSheetName(2, QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TQstMultitabGroup.GetNewSheetName: index out of bounds");
    }
    // Version 3 reads "adddel" only.
    auto three = std::make_unique<TQstMultitabGroup>(&q);
    TQstSheet* third = Sheet(QStringLiteral("Third"));
    WithElement("<g name=\"Other\" add=\"1\"><sheets><s i=\"3\"/></sheets></g>", [&](TSAXElement& e) { three->LoadFromXml(e, 3); });
    EXPECT_FALSE(three->IsAddDeleteAllowed());
    EXPECT_EQ(three->GetNewSheetName(0, QStringLiteral("Lyon")), "Lyon");
    // A sheet claimed by two groups, a missing "sheets", an index outside the workbook.
    for (const char* bad : {"<g name=\"X\"><sheets><s i=\"0\"/></sheets></g>", "<g name=\"X\"/>",
                            "<g name=\"X\"><sheets><s i=\"9\"/></sheets></g>",
                            "<g name=\"X\"><sheets><s i=\"2\"/><s i=\"2\"/></sheets></g>"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Read(bad, 3), EQstOpenError);
    }
    q.Workbook().GetSheet(2);
    // The last bad element names sheet 2 twice, and the group it was read into is gone once the
    // exception has left Read. Clearing the link keeps the sheet from referring to that group.
    q.Workbook().QstSheet(2)->SetGroup(nullptr);
    // Items are matched with case.
    q.Workbook().BeginLoading();
    TQstSheet* paris = Sheet(QStringLiteral("Paris 1"));
    TQstSheet* parisLower = Sheet(QStringLiteral("Paris 2"));
    paris->SetGroup(two.get());
    parisLower->SetGroup(two.get());
    // Asked during loading, before any copy is registered, the lookup must throw. After EndLoading
    // the same call answers, and an item without a sheet under that master gives null instead.
    EXPECT_THROW(two->GetSheetForItem(0, QStringLiteral("Paris")), Exception);
    // "Paris" and "paris" are two items here, so both registrations succeed. Repeating "Paris"
    // under the same master throws, and so does master index 5 in a group of two masters.
    two->AddChildSheet(0, 0, paris, QStringLiteral("Paris"));
    two->AddChildSheet(0, 1, parisLower, QStringLiteral("paris"));
    EXPECT_THROW(two->AddChildSheet(0, 2, paris, QStringLiteral("Paris")), Exception);
    EXPECT_THROW(two->AddChildSheet(5, 2, paris, QStringLiteral("Lyon")), Exception);
    q.Workbook().EndLoading();
    EXPECT_EQ(two->GetSheetForItem(0, QStringLiteral("Paris")), paris);
    EXPECT_EQ(two->GetSheetForItem(0, QStringLiteral("paris")), parisLower);
    EXPECT_EQ(two->GetSheetForItem(1, QStringLiteral("Paris")), nullptr);
    EXPECT_EQ(paris->GetItemText(), "Paris");
    EXPECT_EQ(two->GetFirstSheetIndex(), 0);
    // AddMultitabGroup takes the unique_ptr, so the address is kept beforehand to compare with
    // what the search returns. Group names are found whatever their case, unlike item texts.
    TQstMultitabGroup* kept = two.get();
    q.AddMultitabGroup(std::move(two));
    q.AddMultitabGroup(std::move(three));
    EXPECT_EQ(q.FindMultitabGroup(QStringLiteral("SITE")), kept);
    EXPECT_EQ(q.FindMultitabGroup(QStringLiteral("none")), nullptr);
    (void)visible, (void)third;
}

// A Design questionnaire can load a group, but questions about the copies are refused, because
// copies belong to Answer mode.
TEST_F(QstGroup, DesignModeRefusesCopies)
{
    TQuestionnaire design(TQuestionnaire::Design);
    design.Workbook().AddSheet(QStringLiteral("M"));
    TQstMultitabGroup group(&design);
    WithElement("<g name=\"G\"><sheets><s i=\"0\"/></sheets></g>", [&](TSAXElement& e) { group.LoadFromXml(e, 3); });
    try {
        group.GetFirstSheetIndex();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "GetFirstSheetIndex: FOwner.Mode <> qmAnswer");
    }
    TQstTransposition t;
    WithElement("<t name=\"T\"><item>a</item><item>b</item></t>", [&](TSAXElement& e) { t.LoadFromXml(e); });
    EXPECT_EQ(t.Items, (QStringList{"a", "b"}));
    // A transposition takes item children; an element of another name is a load error, not
    // something to skip.
    EXPECT_THROW(WithElement("<t name=\"T\"><x/></t>", [&](TSAXElement& e) { t.LoadFromXml(e); }), EQstOpenError);
}

} // namespace

namespace {

// Random appends, inserts and deletes over two stacked patterns, checked after
// each step against where every item's label and a reference into the lower
// pattern must be.
TEST_F(QstPattern, RandomItemChangesKeepEveryValueAndReference)
{
    Bind(2, 1, QStringLiteral("Value"));
    // Printed down to row 12: tails of 10 rows under the upper pattern, 7 under the lower.
    sheet->PrintArea().SetFromText(QStringLiteral("A1:E12"));
    // The tails follow from the print area ending at row 12: 12 - 2 = 10 rows under the upper
    // model and 12 - 5 = 7 under the lower one.
    TQstPatternBuilder* upper = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B2\"/>"));
    TQstPatternBuilder* lower = Load(QStringLiteral("<p s=\"0\" name=\"Q\" range=\"A5:B5\"/>"));
    ASSERT_EQ(upper->PrintTail, 10);
    ASSERT_EQ(lower->PrintTail, 7);
    // Kept as a TRect bottom, so row 12 is 11 here.
    int printedBottom = 11;
    Put(4, 1, QStringLiteral("=A5"));
    // The lower pattern's value is validated; its items share the rule.
    auto owned = std::make_unique<TssValidationConstraint>(TssCell(sheet, 2, 5));
    // The raw pointer is kept because the rule moves into the sheet's list; later checks compare
    // addresses to show that the items share this one object and not copies of it.
    TssValidationConstraint* rule = owned.get();
    {
        QString error;
        TssTargetPointList targets;
        ASSERT_TRUE(targets.Parse(QStringLiteral("B5"), error));
        ASSERT_TRUE(rule->AddItem(QStringLiteral("=B5<>\"bad\""), QStringLiteral("bad value"), error, targets))
            << error.toStdString();
    }
    sheet->ValidationRules().Add(std::move(owned));
    sheet->Cells().ValidationConstraints().SetValidationConstraint(2, 5, rule);
    // These vectors mirror the labels the two patterns should hold, in item order. Each step
    // changes the sheet and the vector alike, then compares them.
    std::vector<QString> p{QStringLiteral("p0")}, q2{QStringLiteral("q0")};
    Put(1, 1, p[0]);
    Put(1, 5, q2[0]);
    int next = 1;
    // A fixed seed repeats the same 60 steps on every run, so a failing step number can be
    // replayed.
    uint32_t seed = 12345;
    const auto random = [&](int n) {
        // A linear congruential generator whose unsigned product wraps, which is well defined. The
        // result is taken from the upper 16 bits because the low bits of such a generator repeat
        // after short cycles.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const int op = random(5);
        const int count = 1 + random(3);
        if (op == 0) {
            upper->AppendItems(count);
            for (int i = 0; i < count; ++i)
                p.push_back(QStringLiteral("p%1").arg(next++));
            // New items copy the model's column A text, so each needs its own label. Item i,
            // counted from 0, starts at row 1 + 2 * i: the third item's label goes to A5.
            for (int i = int(p.size()) - count; i < int(p.size()); ++i)
                Put(1, 1 + 2 * i, p[size_t(i)]);
        } else if (op == 1) {
            // The position runs from 1 to the current count, so inserting after the last item is
            // tried too. Since it counts the items before the gap, it is also the vector index of
            // the first new label.
            const int after = 1 + random(int(p.size()));
            upper->InsertItemsAt(after, count);
            for (int i = 0; i < count; ++i)
                p.insert(p.begin() + after + i, QStringLiteral("p%1").arg(next++));
            for (int i = after; i < after + count; ++i)
                Put(1, 1 + 2 * i, p[size_t(i)]);
        } else if (op == 2) {
            upper->DeleteLastItems(count);
            // Mirrors the rule that deleting as many items as there are, or more, does nothing:
            // with 2 items and a count of 3 both the pattern and the vector stay as they are.
            if (count < int(p.size()))
                p.resize(p.size() - size_t(count));
        } else if (op == 3) {
            lower->AppendItems(count);
            for (int i = 0; i < count; ++i) {
                q2.push_back(QStringLiteral("q%1").arg(next++));
                Put(1, lower->Model.GetTop() + int(q2.size()) - 1, q2.back());
            }
        } else {
            lower->DeleteLastItems(count);
            if (count < int(q2.size()))
                q2.resize(q2.size() - size_t(count));
        }
        ASSERT_EQ(upper->GetItemCount(), int(p.size()));
        ASSERT_EQ(lower->GetItemCount(), int(q2.size()));
        // Two rows always separate the patterns, so the lower one starts at two rows per upper
        // item plus 3: row 5 for one item, row 9 for three.
        const int lowerTop = 2 * int(p.size()) + 3;
        ASSERT_EQ(lower->Model.GetTop(), lowerTop);
        for (size_t i = 0; i < p.size(); ++i)
            ASSERT_EQ(Text(1, 1 + 2 * int(i)), p[i]) << i;
        for (size_t i = 0; i < q2.size(); ++i)
            ASSERT_EQ(Text(1, lowerTop + int(i)), q2[i]) << i;
        ASSERT_EQ(FormulaText(4, 1), QStringLiteral("=A%1").arg(lowerTop));
        for (int i = 0; i < int(q2.size()); ++i)
            ASSERT_EQ(sheet->Cells().ValidationConstraints().GetItemAt(ssPoint(2, lowerTop + i)), rule) << i;
        // The row above the lower pattern and the row under its last item must stay free of the
        // rule, or row moves would be spreading it past the items.
        ASSERT_EQ(sheet->Cells().ValidationConstraints().GetItemAt(ssPoint(2, lowerTop - 1)), nullptr);
        ASSERT_EQ(sheet->Cells().ValidationConstraints().GetItemAt(ssPoint(2, lowerTop + int(q2.size()))), nullptr);
        // The stored print area only grows: it reaches the lowest tail seen.
        printedBottom = std::max({printedBottom, 2 * int(p.size()) - 1 + 10, lowerTop + int(q2.size()) - 2 + 7});
        // With one item in each pattern both terms give 11: 2 * 1 - 1 + 10 for the upper, 5 + 1 -
        // 2 + 7 for the lower. Taking the maximum with the previous bottom keeps the area from
        // shrinking when items are deleted.
        ASSERT_EQ(sheet->PrintArea().GetRect(), (TRect{0, 0, 4, printedBottom}));
        // The row directly under the lower pattern has to be empty, so a label left behind by a
        // deletion would show here.
        ASSERT_EQ(Text(1, lowerTop + int(q2.size())), QString());
        ASSERT_EQ(sheet->GetCellComponent(2, 1 + 2 * (int(p.size()) - 1))->Name(), "Value");
    }
}

} // namespace

namespace {

// A model of one row and an initial range of three rows make three items as soon as the element is
// read, but rows 3 and 4 get their content when ExpandDesignItems runs.
TEST_F(QstPattern, InitialRangeOfThreeItemsExpandsWithBoundComponents)
{
    Bind(1, 2, QStringLiteral("Name"));
    Put(2, 2, QStringLiteral("=A2"));
    q.Workbook().BeginLoading();
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A2:B2\" irange=\"A2:B4\"/>"));
    EXPECT_EQ(p->GetItemCount(), 3);
    p->ExpandDesignItems();
    q.Workbook().EndLoading();
    for (int row = 3; row <= 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(sheet->GetCellComponent(1, row), nullptr);
        EXPECT_EQ(sheet->GetCellComponent(1, row)->Name(), "Name");
        EXPECT_EQ(FormulaText(2, row), QStringLiteral("=A%1").arg(row));
    }
    // Expansion stops with the initial range: row 5 gets no component.
    EXPECT_EQ(sheet->GetCellComponent(1, 5), nullptr);
    // Three items are not a single one, however empty they are. With one item left, the formula in
    // B2 does not count as content, whereas an input in the bound cell A2 does.
    EXPECT_FALSE(p->IsSingleItemBlank());
    p->DeleteLastItems(2);
    EXPECT_TRUE(p->IsSingleItemBlank());
    Put(1, 2, QStringLiteral("x"));
    EXPECT_FALSE(p->IsSingleItemBlank());
}

} // namespace

namespace {

// Key messages given as texts: a constant, a formula, or a text that does not
// read, which clears the whole key.
TEST_F(QstPattern, KeyMessagesFromTexts)
{
    Bind(1, 1, QStringLiteral("Code"));
    struct Case {
        const char* text;
        const char* second;
        bool accepted;
        const char* shown;   // the message shown for the second item, when accepted
    };
    // The constant shows as it is, and the formula is moved from B1 to B2 for the second item. In
    // the last case the first text is good but the second does not parse, and that still drops
    // both.
    const Case cases[] = {
        {"Already there", "", true, "Already there"},
        {"=\"Same as \"&B1", "second", true, "Same as line 2"},
        {"", "=\"other \"&B1", true, "kept"},   // an empty text leaves the message as it was
        {"=SUM(", "", false, nullptr},
        {"fine", "=1+", false, nullptr},
    };
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B1\"/>"));
    p->AppendItems(1);
    Put(2, 2, QStringLiteral("line 2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused case empties the key, components included, so each round builds it again
        // instead of relying on the one before.
        p->Key().Clear();
        p->Key().AddComponent(q.GetComponent(0));
        QString error;
        // Gives the message a known text first, so that the case with an empty text has something
        // to leave in place.
        ASSERT_TRUE(p->Key().SetMessages(QStringLiteral("kept"), QString(), error));
        const bool accepted = p->Key().SetMessages(QString::fromUtf8(c.text), QString::fromUtf8(c.second), error);
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_FALSE(p->Key().IsEmpty());
            EXPECT_EQ(p->Key().GetMessageText(*sheet, 1, 2, 1), QString::fromUtf8(c.shown));
            // A second text without "=" is a constant, so it is accepted but leaves no formula to
            // return.
            EXPECT_EQ(p->Key().SecondMessageFormula() != nullptr, QByteArray(c.second).startsWith('='));
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(p->Key().IsEmpty());
            EXPECT_EQ(p->Key().MessageFormula(), nullptr);
            EXPECT_EQ(p->Key().MessageValue(), nullptr);
            EXPECT_EQ(p->Key().SecondMessageFormula(), nullptr);
            EXPECT_EQ(p->Key().GetMessageText(*sheet, 1, 2, 1), QString());
        }
    }
}

// Items laid out in the initial range take the model's conditional formats:
// a format inside the model gets one copy an item, a format over the whole
// model grows, formats below or beside stay.
TEST_F(QstPattern, ExpandedItemsTakeTheModelsConditionalFormats)
{
    // The model A2:B3 has two rows and the initial range A2:B7 holds three items. A format on A2
    // alone is repeated every two rows, giving A2, A4 and A6, while one on B2:B3 covers the
    // model's full height and grows into B2:B7.
    TssMFC* inside = AddFormat(ssRect(1, 2, 1, 2));
    TssMFC* whole = AddFormat(ssRect(2, 2, 2, 3));
    // The items are laid out in rows the initial range already covers, so nothing is inserted and
    // this format stays at row 9.
    TssMFC* below = AddFormat(ssRect(1, 9, 2, 9));
    TssMFC* beside = AddFormat(ssRect(4, 2, 4, 3));
    // Laid out over the three items already: it ends where they end.
    TssMFC* over = AddFormat(ssRect(1, 2, 1, 7));
    sheet->MFCTable().RebuildRuleStorage();
    Bind(1, 2, QStringLiteral("Name"));
    q.Workbook().BeginLoading();
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A2:B3\" irange=\"A2:B7\"/>"));
    p->ExpandDesignItems();
    q.Workbook().EndLoading();
    const auto ranges = [](const TssMFC* f) { return f->GetRangesText(QLatin1Char(','), false); };
    EXPECT_EQ(ranges(inside), "A2,A4,A6");
    EXPECT_EQ(ranges(whole), "B2:B7");
    EXPECT_EQ(ranges(below), "A9:B9");
    EXPECT_EQ(ranges(beside), "D2:D3");
    EXPECT_EQ(ranges(over), "A2:A7");
    TssMFCRuleList scratch;
    // Looks the rules up by cell, to show that the lookup agrees with the ranges. A5 is formatted
    // by the format laid over A2:A7, since the copies of the A2 format skip that row; row 8 lies
    // under the last item.
    for (const auto& [col, row, formatted] : std::vector<std::tuple<int, int, bool>>{
             {1, 4, true}, {1, 6, true}, {1, 5, true}, {1, 8, false}, {2, 7, true}, {2, 8, false}, {4, 5, false}}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(col).arg(row).toStdString());
        EXPECT_EQ(sheet->MFCTable().RulesAt(col, row, scratch) != nullptr, formatted);
    }
}

// Items appended, inserted and deleted: a format over part of an item's rows
// is copied into each new item and never takes the rows of the next; a format
// over whole items ends where they end; the total row's format goes with it.
TEST_F(QstPattern, ItemFormatsEndWhereTheItemsEnd)
{
    TssMFC* second = AddFormat(ssRect(1, 3, 1, 3));   // the model's second row
    TssMFC* whole = AddFormat(ssRect(2, 2, 2, 3));
    TssMFC* total = AddFormat(ssRect(1, 6, 2, 6));
    sheet->MFCTable().RebuildRuleStorage();
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A2:B3\"/>"));
    const auto ranges = [](const TssMFC* f) { return f->GetRangesText(QLatin1Char(','), false); };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* second;
        const char* whole;
        const char* total;
        int items;
    };
    // The steps build on each other. Two items of two rows take the total from row 6 to 10, one
    // more to 12, and deleting two brings it back to 8.
    const Step steps[] = {
        {"append 2", [&] { p->AppendItems(2); }, "A3,A5,A7", "B2:B7", "A10:B10", 3},
        {"insert 1 after the first", [&] { p->InsertItemsAt(1, 1); }, "A3,A5,A7,A9", "B2:B9", "A12:B12", 4},
        {"delete 2", [&] { p->DeleteLastItems(2); }, "A3,A5", "B2:B5", "A8:B8", 2},
    };
    TssMFCRuleList scratch;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(ranges(second), step.second);
        EXPECT_EQ(ranges(whole), step.whole);
        EXPECT_EQ(ranges(total), step.total);
        ASSERT_EQ(p->GetItemCount(), step.items);
        // Column A: each item's second row, nothing on the first rows nor under the last item.
        for (int item = 0; item <= step.items; ++item) {
            // The loop goes one item past the end on purpose: for three items it also looks at
            // rows 8 and 9, where a copy too many would show.
            EXPECT_EQ(sheet->MFCTable().RulesAt(1, 2 + 2 * item, scratch), nullptr) << item;
            EXPECT_EQ(sheet->MFCTable().RulesAt(1, 3 + 2 * item, scratch) != nullptr, item < step.items) << item;
        }
    }
}

// The printed rectangle reaches the print tail under a grown pattern and then
// takes whole every merged area it cuts.
TEST_F(QstPattern, PrintRectTakesWholeMergedAreas)
{
    sheet->PrintArea().SetFromText(QStringLiteral("A1:D15"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A9:B10\"/>"));
    p->AppendItems(2);
    // The area as set, not as the append stored it: the tail comes from the pattern.
    sheet->PrintArea().SetFromText(QStringLiteral("A1:D15"));
    ASSERT_EQ(sheet->GetPrintRect(), (TRect{0, 0, 3, 18}));
    struct Case {
        TssRect merge;
        TRect printed;
    };
    // The starting rectangle is A1:D19. C19:C21 crosses its bottom and takes it to row 21, or 20
    // from 0; D17:F17 crosses its right side and takes it to column F, or 5 from 0. The second
    // merge meets the rows the tail added, so the tail has to be applied before the merges.
    const Case cases[] = {
        {ssRect(3, 19, 3, 21), TRect{0, 0, 3, 20}},   // across the tail's last row
        {ssRect(4, 17, 6, 17), TRect{0, 0, 5, 18}},   // across the right edge, below the area as set
        {ssRect(6, 30, 7, 31), TRect{0, 0, 3, 18}},   // outside: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(RangeRefToStr(c.merge, TssRefFlags()).toStdString());
        // Clearing first keeps one case's merge from widening the next.
        sheet->Cells().MergedCells().Clear();
        sheet->Cells().MergedCells().Add(c.merge);
        EXPECT_EQ(sheet->GetPrintRect(), c.printed);
    }
    // Without a print area there is nothing to widen.
    sheet->PrintArea().Clear();
    EXPECT_EQ(sheet->GetPrintRect(), TRect{});
}

} // namespace

namespace {

// The cells whose multi-sheet calls are still to expand, or were expanded for
// one group, in tab order and column by column.
TEST_F(QstPattern, AliasFormulaCellsByGroup)
{
    auto* other = q.Workbook().AddQstSheet(QStringLiteral("T"));
    Put(3, 1, QStringLiteral("=HXMS.SUM(A1:A3)"));
    Put(4, 5, QStringLiteral("=HXMS.MAX(A1,B2)"));
    Put(5, 1, QStringLiteral("=SUM(A1)"));
    Put(2, 9, QStringLiteral("=1+HXMS.COUNT(A1)"));
    bool circular = false;
    other->SetInput(2, 2, QStringLiteral("=HXMS.SUM(S!A1)"), circular);
    other->SetInput(3, 3, QStringLiteral("=HXMS.CONCATENATE(A1)"), circular);
    // Makes sure the text parsed into a formula with alias calls, since the next step sets a group
    // on that formula through its pointer.
    ASSERT_NE(TssCell(other, 2, 2).GetFormula(), nullptr);
    ASSERT_TRUE(TssCell(other, 2, 2).GetFormula()->UsesAliasFunctions());
    TQstMultitabGroup group(&q), unused(&q);
    // Marks T!B2 as expanded for this group, which takes it out of the list of cells still to
    // expand.
    TssCell(other, 2, 2).GetFormula()->SetMultiTabGroup(&group);
    const auto collect = [&](const TQstMultitabGroup* g) {
        // Starts with a cell that must not come back, which shows that the call replaces the
        // vector's content instead of adding to it.
        std::vector<TssCell> cells{TssCell(sheet, 9, 9)};   // emptied first
        q.CollectAliasFormulaCells(cells, g);
        QStringList names;
        for (const TssCell& cell : cells)
            names << cell.GetSheet()->Name() + QLatin1Char('!') +
                         CellRefToStr(cell.GetPoint().GetCol(), cell.GetPoint().GetRow(), false, false);
        return names.join(QLatin1Char(' ')).toStdString();
    };
    // B9 comes before C1 because the walk goes down each column before the next one. E1 is left
    // out, as a plain SUM is not an alias call, while B9 counts although its call is nested in a
    // sum.
    EXPECT_EQ(collect(nullptr), "S!B9 S!C1 S!D5 T!C3");
    EXPECT_EQ(collect(&group), "T!B2");
    EXPECT_EQ(collect(&unused), "");
}

// Component names lead to the patterns holding them; a pattern name is one
// name whatever its case.
TEST_F(QstPattern, PatternNameIndex)
{
    Bind(1, 1, QStringLiteral("Name"));
    Bind(1, 3, QStringLiteral("Name"));
    Bind(1, 5, QStringLiteral("Name"));
    Bind(2, 5, QStringLiteral("Age"));
    Bind(1, 8, QStringLiteral("Outside"));
    Load(QStringLiteral("<p s=\"0\" name=\"Lines\" range=\"A1:B1\"/>"));
    Load(QStringLiteral("<p s=\"0\" name=\"LINES\" range=\"A3:B3\"/>"));
    Load(QStringLiteral("<p s=\"0\" name=\"Other\" range=\"A5:B5\"/>"));
    q.BuildPatternNameIndex();
    const auto& index = q.PatternNameIndex();
    // The component "Name" is in all three patterns, but "Lines" and "LINES" count as one and keep
    // the spelling loaded first. Component names do keep their case, so "name" is not found.
    EXPECT_EQ(index.value(QStringLiteral("Name")), (QSet<QString>{"Lines", "Other"}));
    EXPECT_EQ(index.value(QStringLiteral("Age")), (QSet<QString>{"Other"}));
    EXPECT_FALSE(index.contains(QStringLiteral("Outside")));
    EXPECT_FALSE(index.contains(QStringLiteral("name")));
}

} // namespace

namespace {

// A key message's references follow the rows the items move, as the cells do.
TEST_F(QstPattern, KeyMessagesFollowInsertedAndDeletedItems)
{
    Bind(1, 1, QStringLiteral("Code"));
    TQstPatternBuilder* p = Load(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A1:B1\"><key><msgf>\"see \"&amp;B3</msgf>"
                                                "<components><c i=\"0\"/></components></key></p>"));
    Put(2, 3, QStringLiteral("below"));
    Put(4, 3, QStringLiteral("beside"));
    const auto message = [&] { return p->Key().GetMessageText(*sheet, 1, 1, 0).toStdString(); };
    // The formula points at B3, two rows under the one-item pattern. Two items added move the text
    // to B5, one inserted to B6, and two deleted bring it to B4; a reference that stayed at B3
    // would read an item's cell instead.
    ASSERT_EQ(message(), "see below");
    p->AppendItems(2);
    EXPECT_EQ(Text(2, 5), "below");
    EXPECT_EQ(message(), "see below");
    p->InsertItemsAt(1, 1);
    EXPECT_EQ(Text(2, 6), "below");
    EXPECT_EQ(message(), "see below");
    p->DeleteLastItems(2);
    EXPECT_EQ(Text(2, 4), "below");
    EXPECT_EQ(message(), "see below");
    // A message reading the other columns is not moved.
    QString error;
    ASSERT_TRUE(p->Key().SetMessages(QStringLiteral("=\"see \"&D3"), QString(), error));
    // Column D lies beside the pattern's A:B, so neither the cell nor the reference to it moves.
    p->AppendItems(1);
    EXPECT_EQ(message(), "see beside");
}

} // namespace

namespace {

// A key message formula of the tables part is in English with the invariant
// separators, whatever the workbook's own language and settings.
TEST_F(QstPattern, KeyMessageFormulasReadInEnglish)
{
    TFormatSettings french;
    // 0x040C is the Windows locale identifier for French (France), where the decimal separator is
    // a comma.
    GetLocaleFormatSettings(0x040C, french);
    q.Workbook().SetFormatSettings(french);
    q.Workbook().SetFormulaLanguage(flFR);
    Bind(1, 1, QStringLiteral("Code"));
    // "1.5" with commas between arguments can be read with invariant separators, but not with the
    // French ones set above. The imsgf element fills the second message, so both elements are
    // covered.
    TQstPatternBuilder* p = Load(QStringLiteral(
        "<p s=\"0\" name=\"P\" range=\"A1:B1\"><key><msgf>IF(1.5&gt;1,\"big\",\"small\")</msgf>"
        "<imsgf>SUM(1.5,2)</imsgf><components><c i=\"0\"/></components></key></p>"));
    EXPECT_EQ(p->Key().GetMessageText(*sheet, 1, 1, 0), "big");
    ASSERT_NE(p->Key().SecondMessageFormula(), nullptr);
    // Texts given to the key otherwise are the workbook's.
    QString error;
    // The same kind of formula now uses SI, a decimal comma and semicolons, because SetMessages
    // reads text in the workbook's language and settings.
    EXPECT_TRUE(p->Key().SetMessages(QStringLiteral("=SI(1,5>1;\"grand\";\"petit\")"), QString(), error))
        << error.toStdString();
    EXPECT_EQ(p->Key().GetMessageText(*sheet, 1, 1, 0), "grand");
}

} // namespace
