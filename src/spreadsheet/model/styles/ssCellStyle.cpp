/*
 * Edits one cell's look through a private working copy of the shared record. A setter first syncs
 * with the record stored at the cell, returns if the value is already there, and otherwise changes
 * the copy and commits through StyleChanged to the style cache. AdoptRecord is the way back: it
 * makes a record current and stores it at the cell. The border, brush and font editors are created
 * on first use and owned by the cell's editor.
 */
#include "spreadsheet/model/styles/ssCellStyle.h"

#include "spreadsheet/model/storage/ssCellStorage.h"

TssCellStyle::TssCellStyle(TssStyleCache* cache, int col, int row, TssCellStorage* storage)
    : m_col(col), m_cache(cache), m_storage(storage), m_row(row), m_current(cache->GetDefaultRec())
{
    // The editor counts columns and rows from 0 but the style store from 1, so cell (0, 0) is
    // looked up at (1, 1). A cell with no stored record keeps the default one.
    if (HasCell())
        if (TssCellStyleRec* stored = m_storage->Styles().GetStyleRec(m_col + 1, m_row + 1))
            m_current = stored;
    m_working = *m_current;
}

// The cell is left as it is: every change was stored when it was committed.
TssCellStyle::~TssCellStyle() = default;

TssWorkbook* TssCellStyle::GetOwner() const { return m_cache->GetWorkbook(); }

void TssCellStyle::Sync() const
{
    if (!HasCell())
        return;
    TssCellStyleRec* stored = m_storage->Styles().GetStyleRec(m_col + 1, m_row + 1);
    if (!stored)
        stored = m_cache->GetDefaultRec();
    // Comparing pointers is enough to notice that another record was stored. When it differs, the
    // working copy is overwritten, so a change written to it must be committed before the next
    // sync.
    if (stored == m_current)
        return;
    m_current = stored;
    m_working = *stored;
}

PssCellStyleRec TssCellStyle::GetCurrent() const
{
    Sync();
    return m_current;
}

TssCellStyleRec& TssCellStyle::Working() const
{
    Sync();
    return m_working;
}

// The setters here commit with a null source; just an edge change hands its editor on, so the
// cache can tell which edge was touched.
void TssCellStyle::StyleChanged(TssStyle* source, TssStyleChange kind)
{
    TssEdgeStyle* edge = kind == scEdge ? dynamic_cast<TssEdgeStyle*>(source) : nullptr;
    m_cache->StyleChanged(*this, kind, edge);
}

// The default record is stored as null, which matches how Sync reads a missing entry. A detached
// editor updates its own two fields and stores nothing.
void TssCellStyle::AdoptRecord(PssCellStyleRec rec)
{
    m_current = rec;
    m_working = *rec;
    if (HasCell())
        m_storage->Styles().SetStyleRec(m_col + 1, m_row + 1, rec == m_cache->GetDefaultRec() ? nullptr : rec);
}

void TssCellStyle::SetHorzAlign(uint8_t value)
{
    if (Working().HorzAlign == value)
        return;
    m_working.HorzAlign = value;
    Commit(scAlignment);
}

void TssCellStyle::SetVertAlign(uint8_t value)
{
    if (Working().VertAlign == value)
        return;
    m_working.VertAlign = value;
    Commit(scAlignment);
}

void TssCellStyle::SetWrapText(bool value)
{
    if ((Working().WrapText != 0) == value)
        return;
    m_working.WrapText = value ? 1 : 0;
    Commit(scAlignment);
}

void TssCellStyle::SetIndent(uint8_t value)
{
    if (Working().Indent == value)
        return;
    m_working.Indent = value;
    Commit(scAlignment);
}

void TssCellStyle::SetOptions(uint8_t value)
{
    if (Working().Options == value)
        return;
    m_working.Options = value;
    Commit(scOptions);
}

void TssCellStyle::SetMerged(bool value)
{
    // Working() syncs before the bit is set or cleared, so the comparison and the write below can
    // use m_working directly.
    const uint8_t options = value ? uint8_t(Working().Options | ssOptionMerged)
                                  : uint8_t(Working().Options & ~ssOptionMerged);
    if (options == m_working.Options)
        return;
    m_working.Options = options;
    Commit(scMerged);
}

TssBorderStyle* TssCellStyle::GetBorders()
{
    if (!m_borders)
        m_borders = std::make_unique<TssBorderStyle>(this);
    return m_borders.get();
}

TssBrush* TssCellStyle::GetBrush()
{
    if (!m_brush)
        m_brush = std::make_unique<TssBrush>(this);
    return m_brush.get();
}

TssFont* TssCellStyle::GetFont()
{
    if (!m_font)
        m_font = std::make_unique<TssFont>(this);
    return m_font.get();
}

void TssCellStyle::SetEdge(TssEdgeBorder edge, uint8_t lineStyle, TssColor color)
{
    GetBorders()->GetEdge(edge)->SetLine(lineStyle, color);
}

void TssCellStyle::SetFontFromRec(const TssFontRec& entry)
{
    GetFont()->SetFontRec(entry);
}

void TssCellStyle::ApplyRecord(const TssCellStyleRec& rec, bool allEdges)
{
    // The source may be released while this cell changes: work on a copy.
    const TssCellStyleRec source = rec;
    GetBrush()->SetBrush(source.FillPattern, source.BackgroundColor, source.PatternColor);
    if (source.Font)
        SetFontFromRec(*source.Font);
    // Without allEdges, an edge whose source line is lsDefault is skipped and the cell keeps its
    // own line there.
    for (TssEdgeBorder edge : {eLeft, eTop, eRight, eBottom}) {
        const TssEdgeStyleRec& line = source.Borders[edge];
        if (allEdges || line.LineStyle != lsDefault)
            SetEdge(edge, line.LineStyle, line.Color);
    }
    // Fetched after the fill, font and edge steps so that the copy starts from what the cell
    // stores by then. The remaining fields are set together and go out in one commit.
    TssCellStyleRec& working = Working();
    working.HorzAlign = source.HorzAlign;
    working.VertAlign = source.VertAlign;
    working.WrapText = source.WrapText;
    working.Indent = source.Indent;
    // Bits 0 and 1 are masked off: source options 0x07 arrive as 0x04. The whole byte is replaced,
    // so the cell's own two bits end up cleared as well.
    working.Options = uint8_t(source.Options & ~0x03);
    Commit(scRecord);
}

void TssCellStyle::Assign(TssCellStyle& other)
{
    // Options are not among the copied fields, so the cell keeps its own, merged state included.
    SetHorzAlign(other.GetHorzAlign());
    SetVertAlign(other.GetVertAlign());
    SetWrapText(other.GetWrapText());
    SetIndent(other.GetIndent());
    GetBorders()->Assign(*other.GetBorders());
    GetFont()->Assign(*other.GetFont());
    GetBrush()->Assign(*other.GetBrush());
    // Border propagation may have changed the other cell: it catches up with
    // what its cell stores now.
    other.Sync();
}

// The left edge stands for both vertical lines and the top edge for both horizontal ones. The
// pointers are borrowed from the border editor, which must outlive this object.
TssDefaultBorders::TssDefaultBorders(TssBorderStyle* borders)
    : m_vertical(borders->GetEdge(eLeft)), m_horizontal(borders->GetEdge(eTop))
{
}

TssDefaultBorders* TssDefaultStyle::GetDefaultBorders()
{
    if (!m_defaultBorders)
        m_defaultBorders = std::make_unique<TssDefaultBorders>(GetBorders());
    return m_defaultBorders.get();
}
