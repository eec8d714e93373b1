/*
 * Checks the style cache: how it shares records and fonts, counts references, and what loading,
 * sweeping and resetting leave behind. Equal looks are one record; whoever takes it adds to
 * RefCount, and the record goes when the last reference is released. Cells take and return
 * references through their editors, while tests that call InternStyle directly have to pair it
 * with ReleaseStyle. The fixture hands the cache a callback that lists the cell storages, which is
 * how records in use are told from those merely interned.
 */
#include "StyleTestFixture.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

namespace {

constexpr TssColor kCachedRed = 0x0000FF;
constexpr TssColor kCachedYellow = 0x00FFFF;

using StyleCacheTest = StyleFixture;

TEST_F(StyleCacheTest, DefaultRecordIsArialTenCentredAndAutomatic)
{
    const TssCellStyleRec& def = *cache->GetDefaultRec();
    EXPECT_EQ(def.HorzAlign, haGeneral);
    EXPECT_EQ(def.VertAlign, vaCenter);
    ASSERT_NE(def.Font, nullptr);
    EXPECT_EQ(def.Font->GetFaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(def.Font->Size, 10);
    EXPECT_EQ(def.FillPattern, fsSolid);
    EXPECT_EQ(def.BackgroundColor, ssAutoColor);
    for (const TssEdgeStyleRec& e : def.Borders) {
        EXPECT_EQ(e.LineStyle, lsDefault);
        EXPECT_EQ(e.Color, ssAutoColor);
    }
    // A fresh cache already holds one reference to its default record, before any cell exists, and
    // counts that record as a style.
    EXPECT_EQ(def.RefCount, 1);
    EXPECT_EQ(cache->GetStyleCount(), 1);
}

TEST_F(StyleCacheTest, EqualLooksShareOneRecordAndCountsReturnToZero)
{
    auto a = Editor(1, 1);
    auto b = Editor(2, 1);
    // Each cell passes through two intermediate looks on its way to the final one. A count of 2
    // afterwards shows that those were released. Both cells are in row 1, so their top edges have
    // no neighbour that would add a record.
    for (auto* e : {a.get(), b.get()}) {
        e->GetBrush()->SetBrush(fsSolid, kCachedYellow, ssAutoColor);
        e->GetFont()->SetFont(QStringLiteral("Arial"), 12, fsBold, ssDefaultCharset, 0, kCachedRed);
        e->SetEdge(eTop, lsThin, kCachedRed);
    }
    ASSERT_NE(Stored(1, 1), nullptr);
    EXPECT_EQ(Stored(1, 1), Stored(2, 1));
    EXPECT_EQ(Stored(1, 1)->RefCount, 2);
    EXPECT_EQ(cache->GetStyleCount(), 2);

    // The pointer can still be read after the next edit because the second cell holds the record;
    // its count drops from 2 to 1 when the first cell leaves.
    const PssCellStyleRec shared = Stored(1, 1);
    a->GetBrush()->SetBrush(fsSolid, ssAutoColor, ssAutoColor);
    EXPECT_NE(Stored(1, 1), shared);
    EXPECT_EQ(Stored(1, 1)->RefCount, 1);
    EXPECT_EQ(shared->RefCount, 1);

    // Both cells back to the default look: they store nothing and every record is gone.
    a->ApplyRecord(*cache->GetDefaultRec(), true);
    b->ApplyRecord(*cache->GetDefaultRec(), true);
    EXPECT_EQ(Stored(1, 1), nullptr);
    EXPECT_EQ(Stored(2, 1), nullptr);
    EXPECT_EQ(cache->GetStyleCount(), 1);
}

TEST_F(StyleCacheTest, BackToDefaultLookStoresNothing)
{
    auto e = Editor(3, 3);
    e->SetHorzAlign(haRight);
    ASSERT_NE(Stored(3, 3), nullptr);
    // haGeneral is the alignment of the default record, so this edit restores the default look,
    // clears the cell and frees the right-aligned record.
    e->SetHorzAlign(haGeneral);
    EXPECT_EQ(Stored(3, 3), nullptr);
    EXPECT_EQ(e->GetCurrent(), cache->GetDefaultRec());
    EXPECT_EQ(cache->GetStyleCount(), 1);
}

TEST_F(StyleCacheTest, CarriedBytesAndCountTakeNoPartInIdentity)
{
    TssCellStyleRec a = *cache->GetDefaultRec();
    a.HorzAlign = haLeft;
    TssCellStyleRec b = a;
    // Both fields get values that the first record does not have, so the equal comparison and the
    // equal hash below show that they are skipped.
    b.Carried = {1, 2, 3, 4};
    b.RefCount = 99;
    EXPECT_TRUE(SameStyle(a, b));
    EXPECT_EQ(StyleHash(a), StyleHash(b));
    const PssCellStyleRec ra = cache->InternStyle(a, nullptr);
    const PssCellStyleRec rb = cache->InternStyle(b, nullptr);
    EXPECT_EQ(ra, rb);
    // With no current record given, each InternStyle call takes a reference, also when it finds an
    // existing record.
    EXPECT_EQ(ra->RefCount, 2);
    // GetStyle looks the record up without taking a reference, so the two releases that follow
    // still bring the count to zero.
    EXPECT_EQ(cache->GetStyle(b), ra);
    cache->ReleaseStyle(ra);
    cache->ReleaseStyle(ra);
    EXPECT_FALSE(cache->IsInterned(ra));
    // A released pointer is no longer touched.
    cache->ReleaseStyle(ra);
}

TEST_F(StyleCacheTest, GetStyleOfUnknownRecordRaises)
{
    TssCellStyleRec r = *cache->GetDefaultRec();
    // No interned record has this indent. GetStyle does not add missing records, so it raises,
    // with its own name as the message.
    r.Indent = 7;
    try {
        cache->GetStyle(r);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GetStyle"));
    }
}

TEST_F(StyleCacheTest, InternStyleOfCurrentAddsNoReference)
{
    TssCellStyleRec r = *cache->GetDefaultRec();
    r.WrapText = 1;
    const PssCellStyleRec rec = cache->InternStyle(r, nullptr);
    // Passing the record already held as the current one leaves the count at 1, so a single
    // release at the end is enough.
    EXPECT_EQ(cache->InternStyle(r, rec), rec);
    EXPECT_EQ(rec->RefCount, 1);
    cache->ReleaseStyle(rec);
}

TEST_F(StyleCacheTest, SweepFreesOnlyUnusedRecords)
{
    auto a = Editor(1, 1);
    a->SetIndent(2);
    auto b = Editor(1, 2);
    b->SetIndent(3);
    // A record interned by a detached editor is used by no cell.
    TssCellStyle detached(cache.get(), -1, -1, nullptr);
    detached.SetIndent(4);
    // A record stored by two cells is listed once.
    auto c = Editor(2, 2);
    c->SetIndent(3);
    // The default and the indents 2, 3 and 4 make four records; the second cell with indent 3
    // shares the first one's.
    EXPECT_EQ(cache->GetStyleCount(), 4);

    TssStyleRecList used;
    cache->GetUsedStyles(used);
    // The default comes first, then the records of the cells in address order. The one with indent
    // 4 is missing, as no storage holds it.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0], cache->GetDefaultRec());
    // std::less orders pointers to unrelated objects, which the plain operator does not promise.
    EXPECT_TRUE(std::less<PssCellStyleRec>()(used[1], used[2]));

    // Being held by a detached editor does not count as use, so the sweep takes the count from 4
    // to 3 and leaves the cells' records in place.
    cache->SweepUnusedStyles();
    EXPECT_EQ(cache->GetStyleCount(), 3);
    EXPECT_TRUE(cache->IsInterned(Stored(1, 1)));
    EXPECT_TRUE(cache->IsInterned(Stored(1, 2)));
    EXPECT_EQ(Stored(1, 1)->Indent, 2);
    EXPECT_EQ(Stored(2, 2)->Indent, 3);
}

TEST_F(StyleCacheTest, FontsAreInternedByTheirFields)
{
    // The arguments are face, style, colour, rotation, size and charset. The comparisons with f1
    // further down change one of them at a time.
    const PssFontRec f1 = cache->FindOrAddFont(QStringLiteral("Calibri"), fsItalic, kCachedRed, 0, 11, 0);
    const PssFontRec f2 = cache->FindOrAddFont(QStringLiteral("Calibri"), fsItalic, kCachedRed, 0, 11, 0);
    const PssFontRec f3 = cache->FindOrAddFont(QStringLiteral("Calibri"), fsItalic, kCachedRed, 90, 11, 0);
    EXPECT_EQ(f1, f2);
    EXPECT_NE(f1, f3);
    EXPECT_EQ(cache->FindOrAddFontRec(*f3), f3);
    // The three entries are the default font, the upright Calibri found twice and the one rotated
    // by 90.
    EXPECT_EQ(cache->GetFontCount(), 3);
    EXPECT_EQ(cache->GetFont(0), cache->GetDefaultRec()->Font);
    // Each field tells entries apart; a long face is compared as it is kept (cut to 255 units).
    const QString longFace(300, u'F');
    const PssFontRec cut = cache->FindOrAddFont(longFace, 0, kCachedRed, 0, 11, 0);
    EXPECT_EQ(cache->FindOrAddFont(longFace.left(255), 0, kCachedRed, 0, 11, 0), cut);
    EXPECT_NE(cache->FindOrAddFont(longFace.left(254), 0, kCachedRed, 0, 11, 0), cut);
    EXPECT_NE(cache->FindOrAddFont(QStringLiteral("Calibri"), fsItalic, kCachedRed, 0, 12, 0), f1);
    EXPECT_NE(cache->FindOrAddFont(QStringLiteral("Calibri"), fsItalic, kCachedRed, 0, 11, 1), f1);
    EXPECT_NE(cache->FindOrAddFont(QStringLiteral("Calibri"), 0, kCachedRed, 0, 11, 0), f1);
    EXPECT_NE(cache->FindOrAddFont(QStringLiteral("Calibri"), fsItalic, 0, 0, 11, 0), f1);
    // Face names are told apart by case, so this is an entry of its own.
    EXPECT_NE(cache->FindOrAddFont(QStringLiteral("calibri"), fsItalic, kCachedRed, 0, 11, 0), f1);
    // An entry held elsewhere finds this cache's entry of the same fields.
    TssFontRec outside;
    // Rotation is not assigned here; its initial value has to be 0 for the record to match f1.
    outside.SetFaceName(QStringLiteral("Calibri"));
    outside.Style = fsItalic;
    outside.Color = kCachedRed;
    outside.Size = 11;
    outside.Charset = 0;
    const int count = cache->GetFontCount();
    EXPECT_EQ(cache->FindOrAddFontRec(outside), f1);
    EXPECT_EQ(cache->GetFontCount(), count);
}

TEST_F(StyleCacheTest, FacesPastTheBoundAreShownWithTheDefaultFaceAndKeepTheirNames)
{
    // The default font's face is the first resolved; then one face a font.
    for (int i = 1; i < TssStyleCache::MaxResolvedFaces; ++i)
        EXPECT_EQ(cache->FindOrAddFont(QStringLiteral("Face %1").arg(i), 0, 0, 0, 10, 0)->Handle.family(),
                  QStringLiteral("Face %1").arg(i));
    // The default face and the MaxResolvedFaces - 1 faces of the loop have filled the bound
    // exactly, so this is the first face past it. The entry keeps its name and its bold style, and
    // just the drawn family falls back.
    const PssFontRec past = cache->FindOrAddFont(QStringLiteral("One face too many"), fsBold, 0, 0, 12, 0);
    EXPECT_EQ(past->GetFaceName(), QStringLiteral("One face too many"));
    EXPECT_EQ(past->Handle.family(), QStringLiteral("Arial"));
    EXPECT_TRUE(past->Handle.bold());
    // A face already resolved keeps its own, in any size or style.
    EXPECT_EQ(cache->FindOrAddFont(QStringLiteral("Face 7"), fsItalic, 0, 0, 20, 0)->Handle.family(),
              QStringLiteral("Face 7"));
    // A cache emptied of its fonts resolves faces anew.
    cache->ClearFonts();
    EXPECT_EQ(cache->FindOrAddFont(QStringLiteral("One face too many"), 0, 0, 0, 10, 0)->Handle.family(),
              QStringLiteral("One face too many"));
}

TEST_F(StyleCacheTest, LoadStyleRecordsInternsEqualRecordsOnce)
{
    const PssFontRec font = cache->FindOrAddFont(QStringLiteral("Verdana"), 0, 0, 0, 9, 1);
    std::vector<TssCellStyleRec> records(3);
    for (auto& r : records)
        r.Font = font;
    // The first record of the list becomes the default. The other two differ by the merged option
    // alone, which loading drops, so three records end up as two.
    records[0].VertAlign = vaBottom;
    records[1].HorzAlign = haCenter;
    records[1].Options = ssOptionMerged;
    records[2].HorzAlign = haCenter;
    cache->LoadStyleRecords(records);
    EXPECT_EQ(cache->GetStyleCount(), 2);
    EXPECT_EQ(cache->GetDefaultRec()->VertAlign, vaBottom);
    EXPECT_EQ(cache->GetDefaultStyle()->GetCurrent(), cache->GetDefaultRec());
    TssCellStyleRec probe = records[2];
    const PssCellStyleRec r1 = cache->GetStyle(probe);
    probe.Options = 0;
    EXPECT_EQ(r1->Options, 0);
    // Two records of the list led to this one, yet the count is 1: a repeated record adds no
    // reference while loading.
    EXPECT_EQ(r1->RefCount, 1);
    // An empty list has no first record to serve as the default and is refused.
    EXPECT_THROW(cache->LoadStyleRecords({}), EAssertionFailed);
}

TEST_F(StyleCacheTest, ResetKeepsTheDefaultFontAndRecordOnly)
{
    const PssCellStyleRec def = cache->GetDefaultRec();
    const PssFontRec defFont = def->Font;
    cache->FindOrAddFont(QStringLiteral("Courier New"), 0, 0, 0, 8, 1);
    TssCellStyle detached(cache.get(), -1, -1, nullptr);
    detached.SetWrapText(true);
    // The added font and the wrapped-text record go, while the default record and its font stay at
    // their addresses, so pointers to them remain usable.
    cache->Reset();
    EXPECT_EQ(cache->GetDefaultRec(), def);
    EXPECT_EQ(cache->GetFontCount(), 1);
    EXPECT_EQ(cache->GetFont(0), defFont);
    EXPECT_EQ(cache->GetStyleCount(), 1);
}

TEST_F(StyleCacheTest, ClearFontsLeavesNoDanglingDefaultFont)
{
    cache->ClearFonts();
    EXPECT_EQ(cache->GetFontCount(), 0);
    // The default record outlives its font, so its pointer has to be cleared together with the
    // fonts. The digit width then falls back to 7, the value also given without a screen.
    EXPECT_EQ(cache->GetDefaultRec()->Font, nullptr);
    EXPECT_EQ(cache->GetMaxDigitWidth(), 7);
}

TEST_F(StyleCacheTest, MaxDigitWidthWithoutScreenIsSeven) { EXPECT_EQ(cache->GetMaxDigitWidth(), 7); }

TEST_F(StyleCacheTest, EnumerationNames)
{
    EXPECT_EQ(HorzTextAlignFromName(QStringLiteral("distributed")), haJustify);
    EXPECT_EQ(HorzTextAlignName(haCenter), QStringLiteral("center"));
    EXPECT_EQ(FillStyleName(fsLightTrellis), QStringLiteral("lightTrellis"));
    EXPECT_EQ(FillStyleFromName(QStringLiteral("gray0625")), fsGray0625);
    EXPECT_EQ(EdgeLineStyleName(lsSlantDashDot), QStringLiteral("slantDashDot"));
    EXPECT_EQ(EdgeLineStyleFromName(QStringLiteral("none")), lsNone);
    // Unknown names, the empty one included, give -1, and a number outside the enumeration gives
    // an empty name; neither direction raises.
    EXPECT_EQ(EdgeLineStyleFromName(QString()), -1);
    EXPECT_EQ(VertTextAlignFromName(QStringLiteral("bogus")), -1);
    EXPECT_TRUE(HorzTextAlignName(200).isEmpty());
}

} // namespace
