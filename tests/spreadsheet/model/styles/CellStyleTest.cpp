/*
 * Drives cell style editors and checks the shared style records that result. An editor takes the
 * record its cell shows, changes one thing, lets the cache find or make the single record for that
 * look, and stores the pointer in the cell storage, or nothing when the look equals the default.
 * The tests then read the outcome back from the storage, from the cache's counts, or through the
 * editor's border and font views, where merging and fills can make the reported edge differ from
 * the stored one. Cell positions are column, row and 1-based; the fixture subtracts one for the
 * editor.
 */
#include "StyleTestFixture.h"

namespace {

// Red sits in the lowest byte and blue in the third, so 0x0000FF is red and 0x00FFFF, red plus
// green, is yellow.
constexpr TssColor kRed = 0x0000FF;
constexpr TssColor kYellow = 0x00FFFF;
constexpr TssColor kBlue = 0xFF0000;

using CellStyleTest = StyleFixture;

TEST_F(CellStyleTest, DetachedEditorInternsButStoresNothing)
{
    // Position -1, -1 and a null storage leave the editor without a cell: it starts from the
    // default record and can intern looks, but has nowhere to store them.
    TssCellStyle e(cache.get(), -1, -1, nullptr);
    EXPECT_EQ(e.GetCurrent(), cache->GetDefaultRec());
    e.SetHorzAlign(haRight);
    EXPECT_NE(e.GetCurrent(), cache->GetDefaultRec());
    EXPECT_EQ(e.GetCurrent()->HorzAlign, haRight);
    // The shared default record must not be written to; the edit moved the editor to another
    // record instead.
    EXPECT_EQ(cache->GetDefaultRec()->HorzAlign, haGeneral);
    EXPECT_EQ(storage->Styles().GetCount(), 0);
}

TEST_F(CellStyleTest, RightEdgePropagatesToTheNeighbour)
{
    auto b2 = Editor(2, 2);
    // The right edge of B2 and the left edge of C2 are one line on the sheet, so this single call
    // has to give both cells a record.
    b2->SetEdge(eRight, lsThin, kRed);
    ASSERT_NE(Stored(3, 2), nullptr);
    EXPECT_EQ(Stored(3, 2)->Borders[eLeft].LineStyle, lsThin);
    EXPECT_EQ(Stored(3, 2)->Borders[eLeft].Color, kRed);
    // The neighbour's change does not bounce back or travel further.
    EXPECT_EQ(Stored(4, 2), nullptr);
    EXPECT_EQ(Stored(2, 2)->Borders[eLeft].LineStyle, lsDefault);

    auto c2 = Editor(3, 3);
    // The top of C3 is the bottom of C2, so propagation works upwards as well, starting from the
    // record C2 got above.
    c2->SetEdge(eTop, lsDouble, kBlue);
    EXPECT_EQ(Stored(3, 2)->Borders[eBottom].LineStyle, lsDouble);
}

TEST_F(CellStyleTest, EdgeAtTheSheetBorderChangesNoOtherCell)
{
    auto a1 = Editor(1, 1);
    // A1 has no cell to its left or above it, so neither edge has a neighbour to pass to and one
    // stored style remains.
    a1->SetEdge(eLeft, lsThin, kRed);
    a1->SetEdge(eTop, lsThin, kRed);
    EXPECT_EQ(storage->Styles().GetCount(), 1);
}

TEST_F(CellStyleTest, SetLineWithStoredValuesDoesNotCommit)
{
    auto a1 = Editor(1, 1);
    // The default line in the automatic colour is what the cell shows already, so no record is
    // stored.
    a1->SetEdge(eBottom, lsDefault, ssAutoColor);
    EXPECT_EQ(storage->Styles().GetCount(), 0);
    a1->SetEdge(eBottom, lsThin, kRed);
    const PssCellStyleRec rec = Stored(1, 1);
    // Pointer and count are taken before the repeated call, because interning the same look a
    // second time could leave an extra reference behind while the pointer stays the same.
    const int32_t count = rec->RefCount;
    a1->SetEdge(eBottom, lsThin, kRed);
    EXPECT_EQ(Stored(1, 1), rec);
    EXPECT_EQ(rec->RefCount, count);
}

TEST_F(CellStyleTest, AutomaticFontColourIsStoredAsBlack)
{
    auto a1 = Editor(1, 1);
    a1->GetFont()->SetFont(QStringLiteral("Arial"), 14, 0, ssDefaultCharset, 0, ssAutoColor);
    EXPECT_EQ(a1->GetFont()->GetColor(), ssBlack);
    EXPECT_EQ(Stored(1, 1)->Font->Color, ssBlack);
    EXPECT_EQ(a1->GetFont()->GetSize(), 14);
}

TEST_F(CellStyleTest, MergedAreaHidesInnerEdges)
{
    // The area is B2:C3. The right and bottom edges of B2 lie inside it, while the left edge of B2
    // and the right edge of C2 are on its outline and keep what they report.
    storage->MergedCells().Add(ssRect(2, 2, 3, 3));
    auto b2 = Editor(2, 2);
    auto c2 = Editor(3, 2);
    for (auto* e : {b2.get(), c2.get()}) {
        e->SetEdge(eRight, lsThin, kRed);
        e->SetMerged(true);
    }
    EXPECT_EQ(b2->GetBorders()->GetEdge(eRight)->GetLineStyle(), lsNone);
    EXPECT_EQ(b2->GetBorders()->GetEdge(eRight)->GetColor(), kRed); // 14 is a line: its colour stays
    EXPECT_EQ(b2->GetBorders()->GetEdge(eBottom)->GetLineStyle(), lsNone);
    EXPECT_EQ(c2->GetBorders()->GetEdge(eRight)->GetLineStyle(), lsThin);
    EXPECT_EQ(b2->GetBorders()->GetEdge(eLeft)->GetLineStyle(), lsDefault);

    // The rectangle is still in MergedCells, yet clearing the cell's own flag is enough to show
    // the line again: the edge is hidden on reading and the record keeps it.
    b2->SetMerged(false);
    EXPECT_EQ(b2->GetBorders()->GetEdge(eRight)->GetLineStyle(), lsThin);
}

TEST_F(CellStyleTest, FillHidesTheGridlineExceptForTheDefaultStyle)
{
    auto a1 = Editor(1, 1);
    a1->GetBrush()->SetBrush(fsSolid, kYellow, ssAutoColor);
    // No edge was set here. All four read as lsNone because of the fill, and their colour stays
    // automatic.
    for (TssEdgeBorder edge : {eLeft, eTop, eRight, eBottom}) {
        EXPECT_EQ(a1->GetBorders()->GetEdge(edge)->GetLineStyle(), lsNone);
        EXPECT_EQ(a1->GetBorders()->GetEdge(edge)->GetColor(), ssAutoColor);
    }
    TssDefaultStyle* def = cache->GetDefaultStyle();
    def->GetBrush()->SetBrush(fsSolid, kYellow, ssAutoColor);
    for (TssEdgeBorder edge : {eLeft, eTop, eRight, eBottom})
        EXPECT_EQ(def->GetBorders()->GetEdge(edge)->GetLineStyle(), lsDefault);
}

TEST_F(CellStyleTest, DefaultStyleHasOneVerticalAndOneHorizontalEdge)
{
    TssDefaultStyle* def = cache->GetDefaultStyle();
    EXPECT_EQ(def->GetBorders()->GetEdge(eRight), def->GetBorders()->GetEdge(eLeft));
    EXPECT_EQ(def->GetBorders()->GetEdge(eBottom), def->GetBorders()->GetEdge(eTop));
    EXPECT_EQ(def->GetDefaultBorders()->GetEdge(0), def->GetBorders()->GetEdge(eLeft));
    EXPECT_EQ(def->GetDefaultBorders()->GetEdge(1), def->GetBorders()->GetEdge(eTop));
    // A write through index 0 has to reach both eLeft and eRight of the record, since the two
    // share one edge object, and must leave the horizontal pair alone.
    def->GetDefaultBorders()->GetEdge(0)->SetLine(lsDotted, kBlue);
    EXPECT_EQ(cache->GetDefaultRec()->Borders[eRight].LineStyle, lsDotted);
    EXPECT_EQ(cache->GetDefaultRec()->Borders[eLeft].LineStyle, lsDotted);
    EXPECT_EQ(cache->GetDefaultRec()->Borders[eTop].LineStyle, lsDefault);
}

TEST_F(CellStyleTest, EditingTheDefaultStyleResetsCellsThatNowLookDefault)
{
    const PssCellStyleRec def = cache->GetDefaultRec();
    auto a1 = Editor(1, 1);
    a1->GetFont()->SetFont(QStringLiteral("Arial"), 12, 0, ssDefaultCharset, 0, ssBlack);
    auto a2 = Editor(1, 2);
    a2->SetHorzAlign(haRight);
    // The three are the default record, the Arial 12 look of the first cell and the right-aligned
    // look of the second.
    ASSERT_EQ(cache->GetStyleCount(), 3);

    // The default now has the look the first cell stored, so that cell goes back to storing
    // nothing and its record is dropped, taking the count from 3 to 2. The second cell still
    // differs by its alignment.
    cache->GetDefaultStyle()->GetFont()->SetFont(QStringLiteral("Arial"), 12, 0, ssDefaultCharset, 0, ssBlack);
    EXPECT_EQ(cache->GetDefaultRec(), def); // same address
    EXPECT_EQ(def->Font->Size, 12);
    EXPECT_EQ(Stored(1, 1), nullptr);
    EXPECT_NE(Stored(1, 2), nullptr);
    EXPECT_EQ(cache->GetStyleCount(), 2);
    // The editor of the reset cell follows its cell.
    EXPECT_EQ(a1->GetCurrent(), def);
    EXPECT_EQ(a1->GetFont()->GetSize(), 12);
}

TEST_F(CellStyleTest, ApplyRecordNeverCarriesTheMergedBit)
{
    auto src = Editor(1, 1);
    src->SetMerged(true);
    // Sets the bits 0x02 and 0x04 on top of what SetMerged left; of these just 0x04 may arrive in
    // the other cell.
    src->SetOptions(uint8_t(src->GetOptions() | 0x06));
    src->SetHorzAlign(haCenter);
    src->SetEdge(eBottom, lsMedium, kRed);
    src->GetBrush()->SetBrush(fsLightGrid, kYellow, kBlue);
    const TssCellStyleRec source = *src->GetCurrent();

    auto dst = Editor(5, 5);
    dst->ApplyRecord(source, false);
    const PssCellStyleRec rec = Stored(5, 5);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Options, 0x04);
    EXPECT_EQ(rec->HorzAlign, haCenter);
    EXPECT_EQ(rec->FillPattern, fsLightGrid);
    EXPECT_EQ(rec->PatternColor, kBlue);
    EXPECT_EQ(rec->Borders[eBottom].LineStyle, lsMedium);
    // Fonts are interned too, so the applied record points to the same font entry as the source.
    EXPECT_EQ(rec->Font, source.Font);
}

TEST_F(CellStyleTest, AssignCopiesTheLookOfAnotherCell)
{
    auto a1 = Editor(1, 1);
    a1->SetVertAlign(vaTop);
    a1->SetWrapText(true);
    a1->SetEdge(eRight, lsThin, kRed);
    a1->GetFont()->SetFont(QStringLiteral("Times New Roman"), 9, fsItalic, 0, 45, kBlue);
    auto d4 = Editor(4, 4);
    d4->Assign(*a1);
    ASSERT_NE(Stored(4, 4), nullptr);
    // Comparing the pointers covers the whole look at once, because equal looks share one record.
    EXPECT_EQ(Stored(4, 4), Stored(1, 1));
    EXPECT_EQ(d4->GetFont()->GetName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(d4->GetFont()->GetRotation(), 45);
    // Propagation reached E4 and B1.
    EXPECT_EQ(Stored(5, 4)->Borders[eLeft].LineStyle, lsThin);
    EXPECT_EQ(Stored(2, 1)->Borders[eLeft].LineStyle, lsThin);
}

TEST_F(CellStyleTest, EditorsOnTheSameCellStayInStep)
{
    auto first = Editor(2, 2);
    auto second = Editor(2, 2);
    first->SetIndent(1);
    second->SetHorzAlign(haRight); // builds on the indent the first one stored
    EXPECT_EQ(Stored(2, 2)->Indent, 1);
    EXPECT_EQ(Stored(2, 2)->HorzAlign, haRight);
    // The default and the final look are left; the record that had just the indent was released
    // when the second editor moved the cell on.
    EXPECT_EQ(cache->GetStyleCount(), 2);
    EXPECT_EQ(first->GetHorzAlign(), haRight);
}

} // namespace
