/*
 * Keeps one shared record for each distinct cell look, together with the font entries those
 * records point at. An editor changes a working copy and commits it through StyleChanged, which
 * finds or adds the equal record, drops the reference on the old one and hands the result back to
 * the editor. Removing a record from the set runs OnRecordRemoved, which deletes it unless it is
 * the default, owned by m_default. Records are hashed by content, font address included, so a
 * record must leave the set before such a field changes and enter it again afterwards.
 */
#include "spreadsheet/model/styles/ssStyleCache.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssFontHandles.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const QString kModule = QStringLiteral("Spreadsheet\\UssStyles");

IEqualityComparerPtr<PssCellStyleRec> RecordComparer()
{
    // Hashing and comparing look through the pointer, so a probe on the stack finds the stored
    // record. RefCount takes no part, which lets it change while the record stays in the set.
    static const IEqualityComparerPtr<PssCellStyleRec> comparer = MakeEqualityComparer<PssCellStyleRec>(
        [](const PssCellStyleRec& a, const PssCellStyleRec& b) { return a == b || SameStyle(*a, *b); },
        [](const PssCellStyleRec& rec) { return StyleHash(*rec); });
    return comparer;
}

// Clears a flag however the guarded work ends.
class TBusyGuard {
public:
    explicit TBusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TBusyGuard() { m_flag = false; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool& m_flag;
};

// The stored records of one storage, collected without changing it.
template <typename F>
void ForEachStoredStyle(TssCellStorage& storage, F&& visit)
{
    // The iteration is closed on both paths, also when visit throws. Visitors only gather what
    // they need; changes to the storage wait until this returns.
    storage.BeginIterateStyles();
    try {
        TssPoint p;
        TssCellStyleRec* rec = nullptr;
        while (storage.NextStyle(p, rec))
            visit(p, rec);
    } catch (...) {
        storage.EndIterateStyles();
        throw;
    }
    storage.EndIterateStyles();
}

TssEdgeBorder OppositeEdge(TssEdgeBorder edge)
{
    switch (edge) {
    case eLeft: return eRight;
    case eTop: return eBottom;
    case eRight: return eLeft;
    default: return eTop;
    }
}

} // namespace

void AddStyleRecRef(TssCellStyleRec* rec)
{
    // Counts the default record too, unlike RetainStyle. ReleaseStyle never lowers that count;
    // ChangeDefault and Reset put it back to 1.
    if (rec)
        ++rec->RefCount;
}

TssStyleCache::TssStyleCache(TssWorkbook* workbook, std::function<TssCellStorageList()> storages)
    : m_workbook(workbook), m_storages(std::move(storages))
{
    m_default = std::make_unique<TssCellStyleRec>();
    // The font comes before AddRecord because its address is part of the record's hash.
    m_default->Font = FindOrAddFont(QStringLiteral("Arial"), 0, ssBlack, 0, 10, ssDefaultCharset);
    m_default->RefCount = 1;
    CreateDictionary();
    AddRecord(m_default.get());
    m_defaultStyle = std::make_unique<TssDefaultStyle>(this);
}

TssStyleCache::~TssStyleCache()
{
    Reset();
    // The set is freed while m_default still exists, because OnRecordRemoved recognises the
    // default record by that pointer.
    m_defaultStyle.reset();
    m_set.reset();
    m_fonts.clear();
}

TssCellStorageList TssStyleCache::Storages() const
{
    return m_storages ? m_storages() : TssCellStorageList{};
}

// ---- fonts ----

PssFontRec TssStyleCache::FindOrAddFont(const QString& face, uint8_t style, TssColor color, int16_t rotation,
                                        int8_t size, uint8_t charset)
{
    // Compared before an entry is made: an entry holds a platform font, dear to make for a look-up.
    std::array<char16_t, ssFaceNameLength> faceName{};
    // The same cut as in SetFaceName, on a zero-filled array, so whole arrays can be compared.
    // Faces that differ only beyond the cut share one entry.
    const qsizetype length = std::min<qsizetype>(face.size(), ssFaceNameLength - 1);
    std::memcpy(faceName.data(), face.utf16(), size_t(length) * sizeof(char16_t));
    for (const auto& existing : m_fonts)
        if (existing->Size == size && existing->Charset == charset && existing->Style == style &&
            existing->Color == color && existing->Rotation == rotation && existing->FaceName == faceName)
            return existing.get();
    auto entry = std::make_unique<TssFontRec>();
    entry->SetFaceName(face);
    entry->Style = style;
    entry->Color = color;
    entry->Rotation = rotation;
    entry->Size = size;
    entry->Charset = charset;
    // With 256 faces held, a new size of a known face still gets its own handle, while a 257th
    // face gets the "Default" one. Only the temporary copy is renamed.
    if (m_resolvedFaces.contains(face) || m_resolvedFaces.size() < MaxResolvedFaces) {
        m_resolvedFaces.insert(face);
        entry->Handle = CreateFontHandle(*entry, PointsToScreenPixels(size), false);
    } else {
        TssFontRec shown = *entry;
        shown.SetFaceName(QStringLiteral("Default"));
        entry->Handle = CreateFontHandle(shown, PointsToScreenPixels(size), false);
    }
    MeasureFontMetrics(*entry);
    // Entries are held by pointer, so their addresses survive growth of the vector; records store
    // and hash these addresses.
    m_fonts.push_back(std::move(entry));
    return m_fonts.back().get();
}

PssFontRec TssStyleCache::FindOrAddFontRec(const TssFontRec& entry)
{
    // An entry of this cache is the one its fields find: entries are never alike.
    for (const auto& existing : m_fonts)
        if (existing.get() == &entry)
            return existing.get();
    // An entry from elsewhere, such as another cache, is matched by its fields and made here if
    // none fits.
    return FindOrAddFont(entry.GetFaceName(), entry.Style, entry.Color, entry.Rotation, entry.Size, entry.Charset);
}

void TssStyleCache::ClearFonts()
{
    // The default record must not keep pointing at a freed entry; its font
    // is part of its identity, so it leaves the set while it changes.
    RemoveRecord(m_default.get());
    // The other records still hold addresses of entries about to be freed, so their Font must not
    // be read. New fonts have to be added before LoadStyleRecords, which asserts that there is at
    // least one.
    m_default->Font = nullptr;
    AddRecord(m_default.get());
    m_fonts.clear();
    m_resolvedFaces.clear();
}

// ---- record set ----

void TssStyleCache::CreateDictionary()
{
    auto set = std::make_unique<TRecordSet>(RecordComparer());
    set->OnRemove = [this](const PssCellStyleRec& rec) { OnRecordRemoved(rec); };
    // The new set is in place before the old one is freed, so m_set stays valid during that
    // teardown. The default record is not carried over; the callers here add it again.
    std::unique_ptr<TRecordSet> old = std::move(m_set);
    m_set = std::move(set);
    old.reset();
}

void TssStyleCache::OnRecordRemoved(PssCellStyleRec rec)
{
    // Deleting the default here would free it twice. Its address also stays in m_live.
    if (rec == m_default.get())
        return;
    m_live.erase(rec);
    delete rec;
}

void TssStyleCache::AddRecord(PssCellStyleRec rec)
{
    // The address enters m_live whatever AddOrGet answers, so an equal record must not be in the
    // set already.
    m_set->AddOrGet(rec);
    m_live.insert(rec);
}

void TssStyleCache::RemoveRecord(PssCellStyleRec rec) { m_set->Remove(rec); }

PssCellStyleRec TssStyleCache::GetStyle(const TssCellStyleRec& rec) const
{
    // Adds no reference: a caller that keeps the record needs RetainStyle.
    PssCellStyleRec stored = nullptr;
    TssCellStyleRec probe = rec;
    if (!m_set->TryGetValue(&probe, stored))
        throw Exception(QStringLiteral("GetStyle"));
    return stored;
}

PssCellStyleRec TssStyleCache::InternStyle(const TssCellStyleRec& candidate, PssCellStyleRec current)
{
    PssCellStyleRec stored = nullptr;
    TssCellStyleRec probe = candidate;
    if (m_set->TryGetValue(&probe, stored)) {
        // If the match is `current`, its count stays, say, 3, as the editor already holds that
        // reference; another record would go from 3 to 4.
        if (stored != current)
            ++stored->RefCount;
        return stored;
    }
    auto copy = std::make_unique<TssCellStyleRec>(candidate);
    copy->RefCount = 1;
    AddRecord(copy.get());
    // From here the set owns the copy, and OnRecordRemoved deletes it.
    return copy.release();
}

void TssStyleCache::ReleaseStyle(PssCellStyleRec rec)
{
    // IsInterned looks up the address only, so it must come before RefCount is read: the record
    // may have been freed already.
    if (!rec || rec == m_default.get() || !IsInterned(rec))
        return;
    // A count of 2 drops to 1 and the record stays; a count of 1 drops to 0 and the record is
    // deleted, so the caller must not use the pointer again.
    if (--rec->RefCount <= 0)
        RemoveRecord(rec);
}

void TssStyleCache::RetainStyle(PssCellStyleRec rec)
{
    if (rec && rec != m_default.get() && IsInterned(rec))
        ++rec->RefCount;
}

void TssStyleCache::LoadStyleRecords(const std::vector<TssCellStyleRec>& records)
{
    HX_ASSERT(!records.empty() && !m_fonts.empty(), kModule, 1);
    // Must run before m_default is freed, since the old records are told apart from the default by
    // its address.
    CreateDictionary();
    // OnRecordRemoved leaves the default's address in m_live, so it is taken out by hand before
    // the record goes.
    m_live.erase(m_default.get());
    m_default.reset();
    for (const TssCellStyleRec& rec : records) {
        auto copy = std::make_unique<TssCellStyleRec>(rec);
        copy->RefCount = 1;
        // Options is part of the identity. Clearing it before the look-up makes records that
        // differ only there fall together: of A, A with other Options, and B, two are stored.
        copy->Options = 0;
        if (!m_default) {
            m_default = std::move(copy);
            AddRecord(m_default.get());
            continue;
        }
        if (m_set->Contains(copy.get()))
            continue;
        AddRecord(copy.release());
    }
    // Pointers obtained earlier from GetDefaultStyle are dead after this.
    m_defaultStyle = std::make_unique<TssDefaultStyle>(this);
}

// ---- commits ----

void TssStyleCache::StyleChanged(TssCellStyle& editor, TssStyleChange kind, TssEdgeStyle* edge)
{
    if (editor.IsDefaultStyle()) {
        ChangeDefault(editor);
        return;
    }
    const PssCellStyleRec current = editor.GetCurrent();
    const PssCellStyleRec result = InternStyle(editor.Working(), current);
    if (result == current)
        return;
    // The reference on `result` was taken first. This call may free `current`, so the editor
    // adopts the new record before anything else uses it.
    ReleaseStyle(current);
    editor.AdoptRecord(result);
    // While m_busy is set, the commit comes from PropagateEdge itself; passing it on would send
    // the line back to the cell it came from.
    if (kind == scEdge && edge && editor.HasCell() && !m_busy)
        PropagateEdge(editor, *edge);
}

void TssStyleCache::ChangeDefault(TssCellStyle& editor)
{
    TssCellStyleRec* def = m_default.get();
    HX_ASSERT(editor.GetCurrent() == def, kModule, 2);
    // The default is edited in place, keeping its address, so it has to leave the set while its
    // hash changes.
    RemoveRecord(def);
    *def = editor.Working();
    // The default style has one vertical and one horizontal line; TssBorderStyle::GetEdge maps
    // right to left and bottom to top in the same way.
    def->Borders[eRight] = def->Borders[eLeft];
    def->Borders[eBottom] = def->Borders[eTop];
    def->RefCount = 1;
    PssCellStyleRec equal = nullptr;
    // The set cannot hold two equal records. Cells storing the one that now equals the default get
    // a null style before it is removed.
    if (m_set->TryGetValue(def, equal)) {
        ResetCellsStoring(equal);
        RemoveRecord(equal);
    }
    AddRecord(def);
    editor.AdoptRecord(def);
}

void TssStyleCache::ResetCellsStoring(PssCellStyleRec rec)
{
    for (TssCellStorage* storage : Storages()) {
        // Points are gathered first, because the storage must not change while it is being
        // iterated.
        std::vector<TssPoint> points;
        ForEachStoredStyle(*storage, [&](const TssPoint& p, TssCellStyleRec* stored) {
            if (stored == rec)
                points.push_back(p);
        });
        for (const TssPoint& p : points)
            storage->Styles().SetItemAt(p, nullptr);
    }
}

void TssStyleCache::PropagateEdge(TssCellStyle& editor, const TssEdgeStyle& edge)
{
    // Neighbouring cells share a line, so it is stored on both sides: the right edge of column 3,
    // row 5 also becomes the left edge of column 4, row 5. A neighbour off the sheet is skipped.
    int col = editor.GetCol();
    int row = editor.GetRow();
    switch (edge.GetEdge()) {
    case eLeft: --col; break;
    case eTop: --row; break;
    case eRight: ++col; break;
    case eBottom: ++row; break;
    }
    if (!IsValidColRow(col + 1, row + 1))
        return;
    const TssEdgeStyleRec line = edge.GetStored();
    TBusyGuard guard(m_busy);
    TssCellStyle neighbour(this, col, row, editor.GetStorage());
    neighbour.GetBorders()->GetEdge(OppositeEdge(edge.GetEdge()))->SetFromRec(line);
}

// ---- used records ----

void TssStyleCache::GetUsedStyles(TssStyleRecList& list) const
{
    list.clear();
    TssStyleRecList used;
    for (TssCellStorage* storage : Storages())
        ForEachStoredStyle(*storage, [&](const TssPoint&, TssCellStyleRec* rec) {
            if (rec != m_default.get())
                used.push_back(rec);
        });
    // Cells storing B, A, B and the default give the default, then A and B in address order.
    // SweepUnusedStyles relies on that order for its binary search.
    std::sort(used.begin(), used.end(), std::less<PssCellStyleRec>());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    list.reserve(used.size() + 1);
    list.push_back(m_default.get());
    list.insert(list.end(), used.begin(), used.end());
}

void TssStyleCache::SweepUnusedStyles()
{
    // Use is judged by the cells alone, not by RefCount: a retained record that no cell stores is
    // removed, and without a storage provider so is every record but the default.
    TssStyleRecList used;
    GetUsedStyles(used);
    // used[0] is the default record; the rest is ordered by address.
    const auto usedBegin = used.begin() + 1;
    TssStyleRecList unused;
    m_set->BeginIterate();
    PssCellStyleRec rec = nullptr;
    while (m_set->Next(rec))
        if (rec != m_default.get() && !std::binary_search(usedBegin, used.end(), rec, std::less<PssCellStyleRec>()))
            unused.push_back(rec);
    m_set->EndIterate();
    // Removal waits until the iteration has ended, since it changes the set.
    for (PssCellStyleRec r : unused) {
        HX_ASSERT(r != m_default.get(), kModule, 3);
        RemoveRecord(r);
    }
}

void TssStyleCache::Reset()
{
    TssCellStyleRec* def = m_default.get();
    RemoveRecord(def);
    // Moving the owning pointer leaves the entry at its address, so def->Font stays valid while
    // the other entries are freed.
    const auto keep = std::find_if(m_fonts.begin(), m_fonts.end(),
                                   [def](const std::unique_ptr<TssFontRec>& f) { return f.get() == def->Font; });
    if (keep != m_fonts.end()) {
        std::unique_ptr<TssFontRec> front = std::move(*keep);
        m_fonts.clear();
        m_fonts.push_back(std::move(front));
        def->Font = m_fonts.front().get();
    } else {
        m_fonts.clear();
        def->Font = nullptr;
    }
    m_resolvedFaces.clear();
    if (def->Font)
        m_resolvedFaces.insert(def->Font->GetFaceName());
    def->RefCount = 1;
    CreateDictionary();
    AddRecord(def);
    if (m_defaultStyle)
        m_defaultStyle->AdoptRecord(def);
}

int TssStyleCache::GetMaxDigitWidth() const
{
    // Also 7 while the default record has no font, as after ClearFonts.
    if (!ScreenAvailable() || !m_default->Font)
        return 7;
    const QFontMetrics metrics(m_default->Font->Handle);
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}
