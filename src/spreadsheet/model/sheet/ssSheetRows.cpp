// Row insertion, deletion and repetition: the cells of a band of columns move,
// and every reference of the workbook into the moved rows follows them.

#include "spreadsheet/model/sheet/ssSheet.h"

#include "common/base/HxException.h"
#include "common/progress/WorkTurns.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/storage/ssConditioningList.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <unordered_map>

namespace {

bool InColumns(const TssRect& band, int col) { return col >= band.GetLeft() && col <= band.GetRight(); }

bool InArea(const TssRect& area, const TssPoint& p)
{
    return InColumns(area, p.GetCol()) && p.GetRow() >= area.GetTop() && p.GetRow() <= area.GetBottom();
}

void CheckBand(const TssRect& band, const char* operation)
{
    if (band.GetLeft() < 1 || band.GetTop() < 1 || band.GetRight() > ssMaxCol || band.GetBottom() > ssMaxRow ||
        band.GetLeft() > band.GetRight() || band.GetTop() > band.GetBottom())
        throw Exception(QStringLiteral("TssSheet.%1: rows %2..%3, columns %4..%5 are not a band of the sheet")
                            .arg(QLatin1String(operation))
                            .arg(band.GetTop())
                            .arg(band.GetBottom())
                            .arg(band.GetLeft())
                            .arg(band.GetRight()));
}

// The points of a store's entries inside columns left..right, rows top..bottom, in no order.
template <typename TSlot>
void AppendPointsIn(const TssPointStorageOf<TSlot>& store, int left, int top, int right, int bottom,
                    std::vector<TssPoint>& out)
{
    store.GetMap().ForEachNode([&](const auto* n) {
        const TssPoint p{n->key};
        if (p.GetCol() >= left && p.GetCol() <= right && p.GetRow() >= top && p.GetRow() <= bottom)
            out.push_back(p);
    });
}

// A cell whose lock must be replaced by a shifted copy once the cells have moved.
struct TLockToShift {
    TssSheet* sheet;
    TssPoint point;
    TssConditionalLock* lock;
};

// The styles of the columns of `area` (which lies outside the moved band) move
// by `delta` rows with it; the rows it leaves take, in order, the styles of the
// rows it lands on that were not its own: every style stays on the sheet once,
// and no other row changes.
void MoveStylesBeside(TssSheet& sheet, const TssRect& area, int delta)
{
    TssStylePtrStorage& styles = sheet.Cells().Styles();
    const int top = area.GetTop(), bottom = area.GetBottom();
    const auto inOld = [&](int row) { return row >= top && row <= bottom; };
    const auto inNew = [&](int row) { return row >= top + delta && row <= bottom + delta; };
    std::vector<int> left, landed;
    for (int row = top; row <= bottom; ++row)
        if (!inNew(row))
            left.push_back(row);
    for (int row = top + delta; row <= bottom + delta; ++row)
        if (!inOld(row))
            landed.push_back(row);
    for (int col = area.GetLeft(); col <= area.GetRight(); ++col) {
        std::vector<std::pair<int, TssCellStyleRec*>> changes;
        for (int row = top; row <= bottom; ++row)
            changes.emplace_back(row + delta, styles.GetStyleRec(col, row));
        for (size_t i = 0; i < left.size() && i < landed.size(); ++i)
            changes.emplace_back(left[i], styles.GetStyleRec(col, landed[i]));
        for (const auto& [row, rec] : changes) {
            if (styles.GetStyleRec(col, row) == rec)
                continue;
            styles.SetStyleRec(col, row, rec);
            sheet.Workbook()->AddPendingCell(&sheet, ssPoint(col, row));
        }
    }
}

// The areas placed so far, found by the runs of rows they cover.
class TPlacedAreas {
public:
    void Add(const TssRect& r)
    {
        for (int run = Run(r.GetTop()); run <= Run(r.GetBottom()); ++run)
            m_runs[run].push_back(r);
    }
    bool Overlaps(const TssRect& r) const
    {
        for (int run = Run(r.GetTop()); run <= Run(r.GetBottom()); ++run) {
            const auto found = m_runs.find(run);
            if (found == m_runs.end())
                continue;
            for (const TssRect& p : found->second)
                if (p.GetLeft() <= r.GetRight() && r.GetLeft() <= p.GetRight() && p.GetTop() <= r.GetBottom() &&
                    r.GetTop() <= p.GetBottom())
                    return true;
        }
        return false;
    }

private:
    static int Run(int row) { return row >> 6; }
    std::unordered_map<int, std::vector<TssRect>> m_runs;
};

} // namespace

void TssSheet::AddRowShiftTarget(IssRowShiftTarget* target)
{
    if (target && std::find(m_rowShiftTargets.begin(), m_rowShiftTargets.end(), target) == m_rowShiftTargets.end())
        m_rowShiftTargets.push_back(target);
}

void TssSheet::RemoveRowShiftTarget(IssRowShiftTarget* target)
{
    m_rowShiftTargets.erase(std::remove(m_rowShiftTargets.begin(), m_rowShiftTargets.end(), target),
                            m_rowShiftTargets.end());
}

// Every sheet of the workbook, then the detached ones, with whether their
// cells may join the pending set.
static std::vector<std::pair<TssSheet*, bool>> SheetsToShift(TssWorkbook* workbook)
{
    std::vector<std::pair<TssSheet*, bool>> sheets;
    for (int i = 0; i < workbook->GetSheetCount(); ++i)
        sheets.emplace_back(workbook->GetSheet(i), true);
    for (const auto& sheet : workbook->DetachedSheets())
        sheets.emplace_back(sheet.get(), false);
    return sheets;
}

void TssSheet::ShiftRowReferences(const TssRect& band, const TssRect& moved, int delta, bool recordPending)
{
    m_workbook->DefinedNames().ShiftRows(m_name, m_name, delta, band);
    std::vector<TLockToShift> locks;
    std::vector<TssFormula*> reindex;
    IDependencyManager& index = m_workbook->DependencyManager();
    for (const auto& [sheet, live] : SheetsToShift(m_workbook)) {
        sheet->m_definedNames.ShiftRows(sheet->m_name, m_name, delta, band);
        for (int i = 0; i < sheet->GetDrawingCount(); ++i) {
            ISheetDrawingPtr drawing = sheet->GetDrawing(i);
            if (drawing && drawing->ReferencesArea(this, band))
                drawing->ShiftReferences(this, band, delta);
        }
        TssFormulaStorage& formulas = sheet->m_cells.Formulas();
        formulas.BeginIterate();
        TssPoint p;
        TssFormula* formula = nullptr;
        std::vector<std::pair<TssPoint, TssFormula*>> touched;
        while (formulas.HasNext(p, formula)) {
            const bool movesWithCell = sheet == this && InArea(moved, p);
            if (movesWithCell || formula->ReferencesArea(sheet, this, band))
                touched.emplace_back(p, formula);
        }
        formulas.EndIterate();
        // The index finds a formula by its references: it must leave before they change.
        for (const auto& entry : touched) {
            index.RemoveFormula(entry.second);
            entry.second->SetCalcState(ssCalcPending);
            if (entry.second->ReferencesArea(sheet, this, band)) {
                entry.second->ShiftReferences(sheet, this, delta, band);
                if (live && recordPending)
                    m_workbook->AddPendingCell(sheet, entry.first);
            }
            reindex.push_back(entry.second);
        }
        TssConditionalLockStorage& lockStore = sheet->m_cells.ConditionalLocks();
        lockStore.BeginIterate();
        TssConditionalLock* lock = nullptr;
        while (lockStore.HasNext(p, lock)) {
            if (lock->ReferencesArea(sheet, this, band))
                locks.push_back({sheet, p, lock});
        }
        lockStore.EndIterate();
        for (const auto& link : sheet->m_hyperlinks)
            link->ShiftRows(sheet, this, delta, band);
        for (const auto& source : sheet->m_dataSources)
            source->ShiftRows(sheet, this, delta, band);
        for (int i = 0; i < sheet->m_validation.GetCount(); ++i)
            sheet->m_validation.GetItem(i)->ShiftRows(sheet, this, delta, band);
    }
    for (IssRowShiftTarget* target : m_rowShiftTargets)
        target->ShiftRows(*this, band, delta);

    MoveBandRows(band, delta, moved.GetBottom());

    // Locks are shared: a cell whose condition moved gets an interned shifted copy.
    for (const TLockToShift& entry : locks) {
        TssPoint at = entry.point;
        if (entry.sheet == this && InArea(moved, at))
            at = ssPoint(at.GetCol(), at.GetRow() + delta);
        std::unique_ptr<TssConditionalFormula> copy = entry.lock->CreateShiftedCopy(entry.sheet, this, delta, band);
        auto* shifted = dynamic_cast<TssConditionalLock*>(copy.get());
        entry.sheet->m_cells.ConditionalLocks().SetItemAt(at, shifted ? m_workbook->LockTable().Intern(*shifted)
                                                                      : nullptr);
    }
    for (TssFormula* formula : reindex) {
        // A formula of a deleted row was freed with its cell.
        if (!formula->HasOrigin())
            continue;
        TssSheet* owner = formula->OriginSheet();
        if (owner->m_cells.Formulas().GetItemAt(formula->OriginPoint()) == formula)
            index.AddFormula(formula);
    }
    for (IssRowShiftTarget* target : m_rowShiftTargets)
        target->RowsShifted(*this);
}

void TssSheet::ResetCells(const TssRect& area)
{
    TssStyleCache& styles = m_workbook->StyleCache();
    const int right = std::min(area.GetRight(), std::max(1, m_cells.GetMaxCol()));
    for (int row = area.GetTop(); row <= area.GetBottom(); ++row) {
        for (int col = area.GetLeft(); col <= right; ++col) {
            const TssPoint p = ssPoint(col, row);
            if (TssCellStyleRec* rec = m_cells.Styles().GetItemAt(p)) {
                m_cells.Styles().SetItemAt(p, nullptr);
                styles.ReleaseStyle(rec);
            }
            if (TssFormula* formula = m_cells.Formulas().GetItemAt(p))
                m_workbook->DependencyManager().RemoveFormula(formula);
            m_cells.Formulas().SetItemAt(p, nullptr);
            m_cells.Values().SetValueAt(p, nullptr);
            m_cells.NumberFormats().SetItemAt(p, nullptr);
            m_cells.ConditionalLocks().SetItemAt(p, nullptr);
            m_cells.Comments().SetItemAt(p, nullptr);
            m_cells.ValidationConstraints().SetItemAt(p, nullptr);
            m_cells.DataSources().SetItemAt(p, nullptr);
            m_cells.Hyperlinks().SetItemAt(p, nullptr);
            m_cells.CellInfos().SetItemAt(p, nullptr);
            m_cells.Conditionings().SetItemAt(p, nullptr);
            m_cells.MFCRules().SetItemAt(p, nullptr);
            m_workbook->AddPendingCell(this, p);
        }
    }
}

void TssSheet::MoveBandRows(const TssRect& band, int delta, int lastRow)
{
    TssPointStorage* stores[] = {&m_cells.Values(),      &m_cells.Formulas(),         &m_cells.Styles(),
                                 &m_cells.NumberFormats(), &m_cells.ConditionalLocks(), &m_cells.Comments(),
                                 &m_cells.ValidationConstraints(), &m_cells.DataSources(), &m_cells.Hyperlinks(),
                                 &m_cells.CellInfos(),   &m_cells.Conditionings(),    &m_cells.MFCRules()};
    const int left = band.GetLeft();
    const int right = std::min(band.GetRight(), std::max(1, m_cells.GetMaxCol()));
    const int top = delta > 0 ? band.GetTop() : band.GetTop() - delta;
    // Only what some store holds moves: a far-down cell must not make the
    // move walk every empty row above it. Every target below (above) a
    // source has been emptied before it is filled, as a walk of the whole
    // span would have left it.
    std::vector<TssPoint> sources;
    auto collect = [&](const auto& store) { AppendPointsIn(store, left, top, right, lastRow, sources); };
    collect(m_cells.Values());
    collect(m_cells.Formulas());
    collect(m_cells.Styles());
    collect(m_cells.NumberFormats());
    collect(m_cells.ConditionalLocks());
    collect(m_cells.Comments());
    collect(m_cells.ValidationConstraints());
    collect(m_cells.DataSources());
    collect(m_cells.Hyperlinks());
    collect(m_cells.CellInfos());
    collect(m_cells.Conditionings());
    collect(m_cells.MFCRules());
    // Sources from the bottom when rows come in, from the top when they go.
    std::sort(sources.begin(), sources.end(), [delta](const TssPoint& a, const TssPoint& b) {
        if (a.GetRow() != b.GetRow())
            return delta > 0 ? a.GetRow() > b.GetRow() : a.GetRow() < b.GetRow();
        return a.GetCol() < b.GetCol();
    });
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    for (const TssPoint& from : sources) {
        const int col = from.GetCol();
        const int row = from.GetRow();
        const TssPoint to = ssPoint(col, row + delta);
        for (TssPointStorage* store : stores)
            store->Move(from, to);
        if (TssFormula* formula = m_cells.Formulas().GetItemAt(to)) {
            if (formula->HasOrigin())
                formula->MoveToCell(TssCell(this, col, row + delta));
            // Computed again from its new place at the next pending recalculation.
            m_cells.Values().SetValueAt(to, nullptr);
        }
        m_workbook->AddPendingCell(this, to);
        m_workbook->AddPendingCell(this, from);
    }
}

void TssSheet::ShiftMergedRows(const TssRect& band, int delta)
{
    TssMergedCellsStorage& merged = m_cells.MergedCells();
    const int count = merged.GetCount();
    if (count == 0 || delta == 0)
        return;
    // A merged area goes with its anchor, whose text moves with the band's
    // columns: an area anchored in the band at or below its top row moves,
    // and one that reaches past the band's right edge takes the styles of its
    // columns there (its merged mark among them) along. Any other area stays
    // where it is. Of the rows that go, an area anchored in them keeps the
    // rows below them, which come up to the band's top; one that lies wholly
    // in the band, or keeps a single cell, is no merge any more.
    const int removedBottom = band.GetTop() - delta - 1;
    std::vector<TMergedMove> moves;
    moves.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const TssRect r = merged.GetRect(i);
        TMergedMove move{r, r, r, TMergedMove::Stays};
        if (r.GetLeft() >= band.GetLeft() && r.GetLeft() <= band.GetRight() && r.GetTop() >= band.GetTop()) {
            move.Fate = TMergedMove::Moves;
            int top = r.GetTop() + delta;
            if (delta < 0 && r.GetTop() <= removedBottom) {
                top = band.GetTop();
                move.Carried = ssRect(r.GetLeft(), removedBottom + 1, r.GetRight(), r.GetBottom());
            }
            const int64_t bottom = std::min<int64_t>(int64_t(r.GetBottom()) + delta, ssMaxRow);
            if (int64_t(top) > bottom || top > ssMaxRow || (top == bottom && r.GetLeft() == r.GetRight()))
                move.Fate = TMergedMove::Dropped;
            else
                move.To = ssRect(r.GetLeft(), top, r.GetRight(), int(bottom));
        }
        moves.push_back(move);
    }
    // No area lands on another: the areas that stay keep their places, and
    // an area that would come over one of them, or over an area moved before
    // it, is no merge any more.
    TPlacedAreas placed;
    for (const TMergedMove& move : moves)
        if (move.Fate == TMergedMove::Stays)
            placed.Add(move.To);
    for (TMergedMove& move : moves) {
        if (move.Fate != TMergedMove::Moves)
            continue;
        if (placed.Overlaps(move.To))
            move.Fate = TMergedMove::Dropped;
        else
            placed.Add(move.To);
    }
    merged.Clear();
    for (const TMergedMove& move : moves)
        if (move.Fate != TMergedMove::Dropped)
            merged.Add(move.To);
    for (const TMergedMove& move : moves)
        if (move.Fate == TMergedMove::Moves && move.Carried.GetRight() > band.GetRight())
            MoveStylesBeside(*this, ssRect(band.GetRight() + 1, move.Carried.GetTop(), move.Carried.GetRight(),
                                           move.Carried.GetBottom()),
                             delta);
    MarkMovedMergedCells(band, moves);
}

// After the merged areas moved: a cell of the rows from the band's top down
// is marked merged exactly when an area holds it. A mark left where no area
// is any more is cleared; the cells an area now holds that came without a
// mark (those of the band's columns under an area that stays) are marked
// when the area's anchor is.
void TssSheet::MarkMovedMergedCells(const TssRect& band, const std::vector<TMergedMove>& moves)
{
    const auto touchesBand = [&](const TssRect& r) {
        return r.GetRight() >= band.GetLeft() && r.GetLeft() <= band.GetRight() && r.GetBottom() >= band.GetTop();
    };
    bool touched = false;
    for (const TMergedMove& move : moves)
        touched = touched || move.Fate != TMergedMove::Stays || touchesBand(move.From);
    if (!touched)
        return;
    TssMergedCellsStorage& merged = m_cells.MergedCells();
    TssStyleCache& cache = m_workbook->StyleCache();
    const auto setMark = [&](int col, int row, bool mark) {
        TssCellStyle(&cache, col - 1, row - 1, &m_cells).SetMerged(mark);
        m_workbook->AddPendingCell(this, ssPoint(col, row));
    };
    std::vector<TssPoint> styled;
    AppendPointsIn(m_cells.Styles(), 1, band.GetTop(), ssMaxCol, ssMaxRow, styled);
    TssRect holder;
    for (const TssPoint& p : styled) {
        const TssCellStyleRec* rec = m_cells.Styles().GetItemAt(p);
        if (rec && rec->IsMerged() && !merged.FindRectContaining(p, holder))
            setMark(p.GetCol(), p.GetRow(), false);
    }
    for (const TMergedMove& move : moves) {
        if (move.Fate == TMergedMove::Dropped || !(move.Fate == TMergedMove::Moves || touchesBand(move.To)))
            continue;
        const TssRect& r = move.To;
        const TssCellStyleRec* anchor = m_cells.Styles().GetStyleRec(r.GetLeft(), r.GetTop());
        if (!anchor || !anchor->IsMerged())
            continue;
        // An area that stays changed only where the band's cells moved under it.
        const bool stays = move.Fate == TMergedMove::Stays;
        const int left = stays ? std::max(r.GetLeft(), band.GetLeft()) : r.GetLeft();
        const int right = stays ? std::min(r.GetRight(), band.GetRight()) : r.GetRight();
        const int top = stays ? std::max(r.GetTop(), band.GetTop()) : r.GetTop();
        for (int row = top; row <= r.GetBottom(); ++row)
            for (int col = left; col <= right; ++col) {
                const TssCellStyleRec* rec = m_cells.Styles().GetStyleRec(col, row);
                if (!rec || !rec->IsMerged())
                    setMark(col, row, true);
            }
    }
}

void TssSheet::InsertRows(const TssRect& band, int count)
{
    if (count <= 0)
        return;
    CheckBand(band, "InsertRows");
    const int usedRow = m_cells.GetMaxRow();
    int lastMergedRow = 0;
    for (int i = 0; i < m_cells.MergedCells().GetCount(); ++i)
        lastMergedRow = std::max(lastMergedRow, m_cells.MergedCells().GetRect(i).GetBottom());
    const int lastUsed = std::max(usedRow, lastMergedRow);
    const int pushed = std::max(lastUsed, band.GetTop() + count - 1);
    if ((lastUsed >= band.GetTop() && int64_t(lastUsed) + count > ssMaxRow) ||
        int64_t(band.GetTop()) + count - 1 > ssMaxRow)
        throw Exception(QStringLiteral("Cannot insert %1 rows at row %2: row %3 would move past the last row %4")
                            .arg(count)
                            .arg(band.GetTop())
                            .arg(pushed)
                            .arg(ssMaxRow));
    const int last = std::max(usedRow, band.GetTop());
    const TssRect moved = ssRect(band.GetLeft(), band.GetTop(), band.GetRight(), last);
    // Cells that wait for recalculation may lie below the used rows (a cleared last row).
    m_workbook->ShiftPendingRows(this, band, count);
    ShiftRowReferences(band, moved, count, true);
    ShiftMergedRows(band, count);
}

void TssSheet::DeleteRows(const TssRect& band)
{
    CheckBand(band, "DeleteRows");
    const int count = band.GetBottom() - band.GetTop() + 1;
    const int last = m_cells.GetMaxRow();
    m_workbook->ShiftPendingRows(this, band, -count);
    ResetCells(band);
    const TssRect moved = ssRect(band.GetLeft(), band.GetTop(), band.GetRight(), std::max(last, band.GetBottom()));
    ShiftRowReferences(band, moved, -count, true);
    ShiftMergedRows(band, -count);
}

// Repetitions first..last of the block (1 is the block itself) get its
// merges and looks. A repetition's top edge continues the block's bottom
// edge, so stacked repetitions draw one line between them, not two.
//
// Applying a record interns the cell's style once per part it sets (fill,
// font, each edge, the rest), and a pattern grows by thousands of
// repetitions of the same rows: that made most of the time of reading
// answers. What a repetition does depends only on the styles stored in its
// window (its rows, the row above and below, a column either side: the cells
// its edges reach), so when a window holds the same records as the one before
// it held before being styled, it is given the styles that one ended with.
void TssSheet::ApplyBlockStyles(const TssRect& block, const std::vector<TssCellStyleRec>& records,
                                const QList<TssRect>& merges, int firstRepeat, int lastRepeat,
                                bool bottomEdgeFromBelow)
{
    const int rows = block.GetBottom() - block.GetTop() + 1;
    const int cols = block.GetRight() - block.GetLeft() + 1;
    auto saved = [&](int col, int row) -> const TssCellStyleRec& {
        return records[size_t((row - block.GetTop()) * cols + (col - block.GetLeft()))];
    };
    TssStyleCache& cache = m_workbook->StyleCache();
    TssStylePtrStorage& styles = m_cells.Styles();
    const PssCellStyleRec defaultRec = cache.GetDefaultRec();
    // The window of the repetition `offset` rows below the block, row by row;
    // a place outside the sheet reads as a marker no record equals.
    TssCellStyleRec marker;
    const PssCellStyleRec outside = &marker;
    auto capture = [&](int offset, std::vector<PssCellStyleRec>& window) {
        window.clear();
        for (int row = block.GetTop() + offset - 1; row <= block.GetBottom() + offset + 1; ++row)
            for (int col = block.GetLeft() - 1; col <= block.GetRight() + 1; ++col) {
                if (row < 1 || row > ssMaxRow || col < 1 || col > ssMaxCol) {
                    window.push_back(outside);
                    continue;
                }
                PssCellStyleRec rec = styles.GetStyleRec(col, row);
                window.push_back(rec == defaultRec ? nullptr : rec);
            }
    };
    // The last window styled record by record, before and after; the records
    // of `after` hold a reference of their own until they are replaced.
    std::vector<PssCellStyleRec> before, after, window;
    struct TRetained {
        TssStyleCache& cache;
        std::vector<PssCellStyleRec>& records;
        ~TRetained()
        {
            for (PssCellStyleRec rec : records)
                cache.ReleaseStyle(rec);
        }
    } retained{cache, after};
    for (int k = firstRepeat; k <= lastRepeat; ++k) {
        const int offset = (k - 1) * rows;
        if (block.GetBottom() + offset > ssMaxRow)
            break;
        for (const TssRect& r : merges)
            m_cells.MergedCells().Add(ssRect(r.GetLeft(), r.GetTop() + offset, r.GetRight(), r.GetBottom() + offset));
        // The last repetition may take its bottom edge from the row below: styled record by record.
        const bool mayRepeat = !(bottomEdgeFromBelow && k == lastRepeat);
        if (mayRepeat && !before.empty()) {
            capture(offset, window);
            if (window == before) {
                size_t i = 0;
                for (int row = block.GetTop() + offset - 1; row <= block.GetBottom() + offset + 1; ++row)
                    for (int col = block.GetLeft() - 1; col <= block.GetRight() + 1; ++col, ++i) {
                        if (window[i] == after[i] || window[i] == outside)
                            continue;
                        // As a commit does: the new record gains the cell's reference, the old one loses it.
                        cache.RetainStyle(after[i]);
                        cache.ReleaseStyle(window[i]);
                        styles.SetStyleRec(col, row, after[i]);
                    }
                continue;
            }
        }
        if (mayRepeat)
            capture(offset, before);
        for (int row = block.GetTop(); row <= block.GetBottom(); ++row) {
            for (int col = block.GetLeft(); col <= block.GetRight(); ++col) {
                TssCellStyleRec rec = saved(col, row);
                if (row == block.GetTop())
                    rec.Borders[eTop] = saved(col, block.GetBottom()).Borders[eBottom];
                const int target = row + offset;
                if (!mayRepeat && row == block.GetBottom() && target < ssMaxRow)
                    rec.Borders[eBottom] = m_cells.GetStyleRec(col, target + 1)->Borders[eTop];
                TssCellStyle editor(&cache, col - 1, target - 1, &m_cells);
                editor.ApplyRecord(rec, false);
                if (rec.IsMerged())
                    editor.SetMerged(true);
            }
        }
        if (!mayRepeat)
            continue;
        for (PssCellStyleRec rec : after)
            cache.ReleaseStyle(rec);
        capture(offset, after);
        for (PssCellStyleRec rec : after)
            cache.RetainStyle(rec);
    }
}

void TssSheet::RepeatRowBlockStyles(const TssRect& block, int count, bool bottomEdgeFromBelow)
{
    if (count <= 0)
        return;
    CheckBand(block, "RepeatRowBlockStyles");
    std::vector<TssCellStyleRec> records;
    for (int row = block.GetTop(); row <= block.GetBottom(); ++row)
        for (int col = block.GetLeft(); col <= block.GetRight(); ++col)
            records.push_back(*m_cells.GetStyleRec(col, row));
    QList<TssRect> merges;
    m_cells.MergedCells().GetMergesInside(block, merges);
    ApplyBlockStyles(block, records, merges, 2, count + 1, bottomEdgeFromBelow);
}

// A pattern grows by thousands of copies of the same block cells: what each
// store holds for a block cell is looked up once rather than once per copy,
// and a copy into a row just inserted (where every store is empty) sets only
// what the block cell has.
struct TssSheet::TBlockCell {
    TssPoint from;
    TNumberFormat* format = nullptr;
    TssComment* comment = nullptr;
    const TssCustomCellInfo* info = nullptr;
    const TssFormula* formula = nullptr;
    // Values live inside their store, which may move them as it grows: read again for each copy.
    bool hasValue = false;
    TssConditionalLock* lock = nullptr;
    TssValidationConstraint* validation = nullptr;
    TssHyperlink* hyperlink = nullptr;
    TssDataSource* dataSource = nullptr;
    const TssConditioningList* conditionings = nullptr;
};

TssSheet::TBlockCell TssSheet::ReadBlockCell(int col, int row)
{
    TBlockCell cell;
    cell.from = ssPoint(col, row);
    TssCellStorage& cells = m_cells;
    cell.format = cells.NumberFormats().GetItemAt(cell.from);
    cell.comment = cells.Comments().GetItemAt(cell.from);
    cell.info = cells.CellInfos().GetItemAt(cell.from);
    cell.formula = cells.Formulas().GetItemAt(cell.from);
    cell.hasValue = cells.Values().GetValueAt(cell.from) != nullptr;
    cell.lock = cells.ConditionalLocks().GetItemAt(cell.from);
    cell.validation = cells.ValidationConstraints().GetItemAt(cell.from);
    cell.hyperlink = cells.Hyperlinks().GetItemAt(cell.from);
    cell.dataSource = cells.DataSources().GetItemAt(cell.from);
    cell.conditionings = cells.Conditionings().GetItemAt(cell.from);
    return cell;
}

// The content of one block cell copied `rowOffset` rows below, its relative
// references moved along.
void TssSheet::CopyBlockCell(const TBlockCell& cell, int rowOffset, bool intoEmptyRow)
{
    const int col = cell.from.GetCol();
    const int targetRow = cell.from.GetRow() + rowOffset;
    const TssPoint to = ssPoint(col, targetRow);
    // Into an empty row a store is only written when the block cell has something for it.
    const auto copy = [&](auto& store, auto* item) {
        if (item || !intoEmptyRow)
            store.SetItemAt(to, item);
    };
    m_workbook->AddPendingCell(this, to);
    copy(m_cells.NumberFormats(), cell.format);
    copy(m_cells.Comments(), cell.comment);
    const TssCustomCellInfo* info = cell.info;
    copy(m_cells.CellInfos(), info ? info->Clone(false) : nullptr);
    IDependencyManager& index = m_workbook->DependencyManager();
    if (!intoEmptyRow)
        if (TssFormula* old = m_cells.Formulas().GetItemAt(to))
            index.RemoveFormula(old);
    if (info && info->HoldsInput()) {
        TssValuePtr value = info->GetDefaultValue();
        HX_ASSERT(value != nullptr, QStringLiteral("Spreadsheet/UssSheet"), __LINE__);
        copy(m_cells.Formulas(), static_cast<TssFormula*>(nullptr));
        m_cells.Values().SetValueAt(to, std::move(value));
    } else if (const TssFormula* formula = cell.formula) {
        TssFormula* offsetCopy = formula->CreateOffsetCopy(this, 0, TssCell(this, col, targetRow), rowOffset);
        offsetCopy->SetCalcState(ssCalcPending);
        m_cells.Formulas().SetItemAt(to, offsetCopy);
        if (!intoEmptyRow)
            m_cells.Values().SetValueAt(to, nullptr);
        index.AddFormula(offsetCopy);
    } else {
        copy(m_cells.Formulas(), static_cast<TssFormula*>(nullptr));
        if (cell.hasValue || !intoEmptyRow)
            m_cells.Values().SetValueAt(to, TssValue::Clone(m_cells.Values().GetValueAt(cell.from)));
    }
    TssConditionalLock* lock = cell.lock;
    if (lock && lock->HasValidFormula()) {
        std::unique_ptr<TssConditionalFormula> moved = lock->CreateOffsetCopy(this, 0, rowOffset);
        auto* shifted = dynamic_cast<TssConditionalLock*>(moved.get());
        lock = shifted ? m_workbook->LockTable().Intern(*shifted) : nullptr;
    }
    copy(m_cells.ConditionalLocks(), lock);
    copy(m_cells.ValidationConstraints(), cell.validation);
    copy(m_cells.Hyperlinks(), cell.hyperlink);
    copy(m_cells.DataSources(), cell.dataSource);
    copy(m_cells.Conditionings(),
         cell.conditionings ? cell.conditionings->OffsetCopyFor(this, col, targetRow, 0, rowOffset) : nullptr);
}

void TssSheet::FillRowBlock(const TssRect& block, int count)
{
    if (count <= 0)
        return;
    CheckBand(block, "FillRowBlock");
    const int rows = block.GetBottom() - block.GetTop() + 1;
    count = int(std::min<int64_t>(count, (int64_t(ssMaxRow) - block.GetBottom()) / rows));
    RepeatRowBlockStyles(block, count, false);
    std::vector<TBlockCell> cells;
    for (int col = block.GetLeft(); col <= block.GetRight(); ++col)
        for (int row = block.GetTop(); row <= block.GetBottom(); ++row)
            if (TssCell(this, col, row).IsMergeAnchorOrSingle())
                cells.push_back(ReadBlockCell(col, row));
    // A block of many formulas repeated down thousands of rows (a pattern's
    // items made at load) lets the progress window of the load answer as it
    // goes; a cancel leaves the copies made so far to the load's clean-up.
    size_t copied = 0;
    for (int k = 2; k <= count + 1; ++k)
        for (const TBlockCell& cell : cells) {
            if ((++copied & 1023) == 0)
                GiveWorkTurn();
            CopyBlockCell(cell, (k - 1) * rows, false);
        }
}

void TssSheet::RepeatRowBlock(const TssRect& block, int count, int after, bool bottomEdgeFromBelow, bool copyIntoAll)
{
    if (count <= 0)
        return;
    CheckBand(block, "RepeatRowBlock");
    // Repetition 1 is the block itself: new ones can only come after it.
    if (after < 1)
        throw Exception(QStringLiteral("TssSheet.RepeatRowBlock: repetitions go after the block (after = %1)")
                            .arg(after));
    const int rows = block.GetBottom() - block.GetTop() + 1;
    std::vector<TssCellStyleRec> records;
    std::vector<TssPoint> copied;
    for (int row = block.GetTop(); row <= block.GetBottom(); ++row)
        for (int col = block.GetLeft(); col <= block.GetRight(); ++col) {
            records.push_back(*m_cells.GetStyleRec(col, row));
            if (TssCell(this, col, row).IsMergeAnchorOrSingle())
                copied.push_back(ssPoint(col, row));
        }
    QList<TssRect> merges;
    m_cells.MergedCells().GetMergesInside(block, merges);

    const int64_t insertTop = int64_t(block.GetTop()) + int64_t(after) * rows;
    const int64_t inserted = int64_t(count) * rows;
    if (insertTop > ssMaxRow || inserted > ssMaxRow)
        throw Exception(QStringLiteral("Cannot repeat rows %1..%2 %3 times: the repetitions would pass the last row %4")
                            .arg(block.GetTop())
                            .arg(block.GetBottom())
                            .arg(count)
                            .arg(ssMaxRow));
    InsertRows(ssRect(block.GetLeft(), int(insertTop), block.GetRight(), int(insertTop)), int(inserted));
    m_mfcTable->FollowRepeatedBlock(block, after, count);
    ApplyBlockStyles(block, records, merges, after + 1, after + count, bottomEdgeFromBelow);
    // Read after the insertion: the block itself never moves (it lies above the inserted rows).
    std::vector<TBlockCell> cells;
    for (const TssPoint& point : copied)
        cells.push_back(ReadBlockCell(point.GetCol(), point.GetRow()));
    // Thousands of repetitions (a pattern's answered lines made at load) let
    // the progress window of the load answer as they are filled.
    size_t filled = 0;
    for (int k = copyIntoAll ? 2 : after + 1; k <= after + count; ++k) {
        // Repetitions past `after` are in the rows just inserted.
        for (const TBlockCell& cell : cells) {
            if ((++filled & 1023) == 0)
                GiveWorkTurn();
            CopyBlockCell(cell, (k - 1) * rows, k > after);
        }
    }
    for (IssRowShiftTarget* target : m_rowShiftTargets)
        target->RowsShifted(*this);
}
