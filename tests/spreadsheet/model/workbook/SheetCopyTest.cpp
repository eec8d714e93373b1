/*
 * Copies a filled sheet within one workbook and into another, then checks that the copy stands on
 * its own. FillSource puts items into the sheet's stores, the test copies the sheet and usually
 * destroys the source or its whole workbook, and ExpectCopied then reads everything back through
 * the copy alone. Number formats and styles are interned per workbook and held by pointer, so a
 * copy into another workbook must end up with entries of the target. Separate tests cover shared
 * styles, conditional formats and what Clear leaves in place.
 */
#include "WorkbookFakes.h"

#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <gtest/gtest.h>

namespace {

// Fills a sheet with one item of every store that can be copied today, plus
// headers, settings and drawings.
void FillSource(TssSheet* s)
{
    TssWorkbook* wb = s->Workbook();
    s->Cells().Values().SetValue(1, 1, TssValue::CreateString(QStringLiteral("text")));
    s->Cells().Values().SetValue(2, 1, TssValue::CreateNumber(4));
    bool circular = false;
    // B1 holds 4, so C1 is 8, the number ExpectCopied looks for after the copy.
    s->SetInput(3, 1, QStringLiteral("=B1+B1"), circular);
    s->Cells().MergedCells().Add(ssRect(1, 5, 2, 6));
    // RegisterFormat belongs to the workbook's formatter and the cell keeps a pointer to the
    // result. That pointer is what a copy into another workbook has to replace.
    s->Cells().NumberFormats().SetNumberFormat(2, 1, wb->NumberFormatter().RegisterFormat(QStringLiteral("0.000")));
    s->Cells().CellInfos().SetCellInfo(4, 4, new FakeCellInfo(QStringLiteral("content")));
    s->RowHeader().SetSize(3, 45);
    s->ColHeader().SetOutlineLevel(1, 2);
    s->SetZoom(150);
    s->SetFlapRow(2);
    s->ShowGrid = false;
    s->SetTabColor(0xABCDEF);
    s->PrintArea().SetFromText(QStringLiteral("C2:D10"));
    auto name = TssDefinedName::Create();
    name->SetName(QStringLiteral("Local"));
    TSheetDependency dep;
    // The reference carries the sheet's name as text, so the copy has to rewrite it to its own
    // name and not merely duplicate it.
    dep.InitCell(s->Name(), ssPoint(1, 1), true, true);
    name->SetReference(dep);
    // Hands the name over; `name` is empty afterwards, so it must be fully set up before this
    // line.
    s->DefinedNames().Add(std::move(name));

    TssDrawingAnchor a;
    a.Kind = TssAnchorKind::OneCell;
    a.From = ssPoint(2, 2);
    auto picture = std::make_shared<FakePicture>(s);
    picture->SetAnchor(a);
    picture->SetMacro(QStringLiteral("!Next"));
    s->Pictures().push_back(picture);
    auto chart = std::make_shared<FakeChart>(s);
    chart->name = QStringLiteral("Chart 1");
    // Also contains the sheet name as text. A copy called "Target" must read "Target!A1:A3".
    chart->seriesRef = s->Name() + QStringLiteral("!A1:A3");
    // The chart points to the same format object as cell B1, and after copying the two must again
    // share one object, that of the copy's workbook.
    chart->format = s->Cells().NumberFormats().GetNumberFormat(2, 1);
    s->Charts().push_back(chart);
}

// Uses nothing but the copy, so it can run after the source is gone. The ASSERT checks return from
// this helper only; the calling test carries on.
void ExpectCopied(TssSheet* copy)
{
    EXPECT_EQ(copy->GetValue(1, 1)->GetText(), QStringLiteral("text"));
    EXPECT_EQ(copy->GetValue(2, 1)->AsNumber(), 4);
    const TssFormula* f = copy->Cells().Formulas().GetFormula(3, 1);
    ASSERT_NE(f, nullptr);
    // A formula still bound to the source sheet or its workbook would dangle once they are
    // destroyed.
    EXPECT_EQ(f->OriginSheet(), copy);
    EXPECT_EQ(f->Workbook(), copy->Workbook());
    EXPECT_EQ(copy->GetCalculatedValue(3, 1)->AsNumber(), 8);
    EXPECT_TRUE(copy->Cells().MergedCells().Contains(ssRect(1, 5, 2, 6)));
    const TNumberFormat* format = copy->Cells().NumberFormats().GetNumberFormat(2, 1);
    ASSERT_NE(format, nullptr);
    // An index of 0 or more proves that the format is registered with the copy's own workbook.
    EXPECT_GE(copy->Workbook()->NumberFormatter().Formats().IndexOf(format), 0);
    auto* info = static_cast<FakeCellInfo*>(copy->Cells().CellInfos().GetCellInfo(4, 4));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->data, QStringLiteral("content"));
    EXPECT_EQ(copy->RowHeader().GetSize(3), 45);
    EXPECT_EQ(copy->ColHeader().GetOutlineLevel(1), 2);
    EXPECT_EQ(copy->GetZoom(), 150);
    EXPECT_EQ(copy->GetFlapRow(), 2);
    EXPECT_FALSE(copy->ShowGrid);
    EXPECT_EQ(copy->GetTabColor(), 0xABCDEFu);
    // Holds for a hidden source as well: one test hides the sheet before copying it.
    EXPECT_TRUE(copy->IsVisible());
    EXPECT_EQ(copy->PrintArea().ToString(), QStringLiteral("C2:D10"));
    // Stored as "Local" and looked up as "LOCAL", so the search must ignore case.
    TssDefinedName* local = copy->DefinedNames().Find(QStringLiteral("LOCAL"));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->Reference().SheetName, copy->Name());
    // The name is reached in two ways: unqualified with the sheet as scope, and qualified with the
    // sheet name and no scope.
    EXPECT_EQ(copy->Workbook()->FindDefinedName(QStringLiteral("local"), copy), local);
    EXPECT_EQ(copy->Workbook()->FindDefinedName(copy->Name() + QStringLiteral("!Local"), nullptr), local);

    ASSERT_EQ(copy->Pictures().size(), 1u);
    // The static casts here and for the chart rely on FillSource having added exactly these fake
    // types; the size check before them guards the index.
    auto* picture = static_cast<FakePicture*>(copy->Pictures()[0].get());
    EXPECT_EQ(picture->Sheet(), copy);
    EXPECT_EQ(picture->GetMacro(), QStringLiteral("!Next"));
    EXPECT_EQ(picture->GetAnchor().From, ssPoint(2, 2));
    ASSERT_EQ(copy->Charts().size(), 1u);
    auto* chart = static_cast<FakeChart*>(copy->Charts()[0].get());
    EXPECT_EQ(chart->sheet, copy);
    EXPECT_EQ(chart->seriesRef, copy->Name() + QStringLiteral("!A1:A3"));
    EXPECT_EQ(chart->format, format);
}

class SheetCopyTest : public ::testing::Test {
protected:
    // Runs before the test body, so the engine is in place before any of these tests creates a
    // workbook.
    void SetUp() override { InstallCalculationEngine(); }
};

TEST_F(SheetCopyTest, CopyWithinAWorkbookOwnsItsItemsAfterTheSourceIsGone)
{
    TssWorkbook wb(flEN);
    TssSheet* source = wb.AddSheet(QStringLiteral("Source"));
    FillSource(source);
    source->Hide(0);
    TssSheet* other = wb.AddSheet(QStringLiteral("Other"));
    bool circular = false;
    other->SetInput(1, 1, QStringLiteral("=Source!A1"), circular);

    // Index 1 puts the copy between Source and Other. The formula on Other that named Source reads
    // "=Copy!A1" from then on, even before Source is removed.
    TssSheet* copy = wb.CopySheet(*source, QStringLiteral("Copy"), 1);
    EXPECT_EQ(wb.IndexOfSheet(copy), 1);
    EXPECT_EQ(other->GetCellEditText(1, 1), QStringLiteral("=Copy!A1"));
    wb.RemoveSheet(source, TssRemoveSheetMode::Delete);
    ExpectCopied(copy);
}

TEST_F(SheetCopyTest, CopyAcrossWorkbooksReinternsFormatsAndCopiesThemeColors)
{
    // Held by pointer so that the whole source workbook can be destroyed in the middle of the
    // test.
    auto from = std::make_unique<TssWorkbook>(flEN);
    TssSheet* source = from->AddSheet(QStringLiteral("Source"));
    FillSource(source);
    from->GetThemeColor(0)->SetRGB(1, 2, 3);
    const TNumberFormat* sourceFormat = source->Cells().NumberFormats().GetNumberFormat(2, 1);

    TssWorkbook to(flEN);

    TssSheet* copy = to.CopySheet(*source, QStringLiteral("Target"));
    // Compares the pointers while both workbooks are alive: the same format text, but one object
    // per workbook.
    EXPECT_NE(copy->Cells().NumberFormats().GetNumberFormat(2, 1), sourceFormat);
    EXPECT_EQ(to.GetThemeColor(0)->GetColor(), RGBToColor(1, 2, 3));
    const TssFormula* sourceFormula = source->Cells().Formulas().GetFormula(3, 1);
    EXPECT_NE(copy->Cells().Formulas().GetFormula(3, 1), sourceFormula);
    from.reset();   // everything the copy holds must be its own (the leak check sees the source's formulas go)
    ExpectCopied(copy);
}

TEST_F(SheetCopyTest, StylesOfAnotherWorkbookAreInternedInTheTarget)
{
    auto from = std::make_unique<TssWorkbook>(flEN);
    TssSheet* source = from->AddSheet(QStringLiteral("Source"));
    TssStyleCache& cache = from->StyleCache();
    TssCellStyleRec rec = *cache.GetDefaultRec();
    // The record was copied from the default style together with its use count. It is reset
    // because no cell uses the new style yet.
    rec.RefCount = 0;
    rec.BackgroundColor = 0x00FF00;
    rec.Font = cache.FindOrAddFont(QStringLiteral("Courier New"), 0, 0, 0, 12, 0);
    source->Cells().SetStyleRec(1, 1, cache.InternStyle(rec, nullptr));
    // Both cells share one record. In the target they must share one again, with a count of
    // exactly 2; a copy per cell would give two records.
    source->Cells().SetStyleRec(2, 2, source->Cells().GetStyleRec(1, 1));

    TssWorkbook to(flEN);

    TssSheet* copy = to.CopySheet(*source, QStringLiteral("Copy"));
    from.reset();
    TssCellStyleRec* copied = copy->Cells().GetStyleRec(1, 1);
    EXPECT_TRUE(to.StyleCache().IsInterned(copied));
    EXPECT_EQ(copied, copy->Cells().GetStyleRec(2, 2));
    EXPECT_EQ(copied->RefCount, 2);
    EXPECT_EQ(copied->BackgroundColor, 0x00FF00);
    EXPECT_EQ(copied->Font->GetFaceName(), QStringLiteral("Courier New"));
    // A cell without a style of its own answers with the target's default record, not the
    // source's.
    EXPECT_EQ(copy->Cells().GetStyleRec(3, 3), to.StyleCache().GetDefaultRec());
}

TEST_F(SheetCopyTest, ConditionalFormatsAreCopiedNotShared)
{
    // Rule lists point into the formats: a copy must point into its own.
    TssWorkbook from(flEN);
    TssSheet* source = from.AddSheet(QStringLiteral("Source"));
    auto format = std::make_unique<TssMFC>(source);
    format->Ranges().Add(ssRect(1, 1, 2, 2));
    auto* rule = format->AddRule<TssMFCRuleClassic>();
    QString error;
    ASSERT_TRUE(rule->Condition().SetupFromWorkbookText(error, QStringLiteral("=0"), QString(), coGreater, ckCellValue));
    source->MFCTable().Add(std::move(format));
    // Derives the per-cell rule lists from the table, so it follows the Add. The lists hold
    // pointers to rules inside the formats.
    source->MFCTable().RebuildRuleStorage();
    TssWorkbook to(flEN);
    // First into another workbook, then into the source's own, where a shared pointer would be
    // easiest to miss. The name "T" can be used twice because the targets differ.
    for (TssWorkbook* target : {&to, &from}) {
        TssSheet* copy = target->CopySheet(*source, QStringLiteral("T"));
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->MFCTable().Count(), 1);
        // B2 is the far corner of the range A1:B2, so the lists must cover the whole range.
        const TssMFCRuleList* rules = copy->Cells().MFCRules().GetMFCRules(2, 2);
        ASSERT_TRUE(rules && rules->size() == 1);
        EXPECT_EQ(rules->front()->Format(), copy->MFCTable().GetItem(0));
        EXPECT_EQ(copy->MFCTable().GetItem(0)->Sheet(), copy);
    }
}

TEST_F(SheetCopyTest, ClearKeepsNameSettingsZoomAndTabColor)
{
    TssWorkbook wb(flEN);
    TssSheet* s = wb.AddSheet(QStringLiteral("S"));
    FillSource(s);
    // Empties cells, drawings, row sizes, the print area and local names, while the zoom, the tab
    // colour and the sheet name survive.
    s->Clear();
    EXPECT_EQ(s->GetValue(1, 1), nullptr);
    EXPECT_EQ(s->GetDrawingCount(), 0);
    EXPECT_EQ(s->RowHeader().GetCount(), 0);
    EXPECT_EQ(s->GetFlapRow(), 0);
    EXPECT_TRUE(s->PrintArea().IsEmpty());
    EXPECT_EQ(s->DefinedNames().Count(), 0);
    EXPECT_EQ(s->GetZoom(), 150);
    EXPECT_EQ(s->GetTabColor(), 0xABCDEFu);
    EXPECT_EQ(s->Name(), QStringLiteral("S"));
}

} // namespace
