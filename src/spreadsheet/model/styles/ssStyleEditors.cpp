/*
 * Gives access to the font, fill and borders of a cell style through small editors. Setters write
 * the owner's working record and then call the owner's StyleChanged, while getters read that same
 * record, so a change made through one editor shows in the others. For edges there are two views:
 * GetStored answers the record as it is, and GetLineStyle and GetColor answer what is shown once
 * merged areas and fills are considered.
 */
#include "spreadsheet/model/styles/ssStyleEditors.h"

#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/styles/ssCellStyle.h"

// ---- font ----

const TssFontRec* TssFont::Entry() const { return m_owner->Working().Font; }

// A record can have no font, for instance the default after ClearFonts; each getter then answers a
// fixed fallback.
QString TssFont::GetName() const { return Entry() ? Entry()->GetFaceName() : QString(); }
int8_t TssFont::GetSize() const { return Entry() ? Entry()->Size : int8_t(0); }
uint8_t TssFont::GetStyle() const { return Entry() ? Entry()->Style : uint8_t(0); }
uint8_t TssFont::GetCharset() const { return Entry() ? Entry()->Charset : ssDefaultCharset; }
int16_t TssFont::GetRotation() const { return Entry() ? Entry()->Rotation : int16_t(0); }
TssColor TssFont::GetColor() const { return Entry() ? Entry()->Color : ssBlack; }

void TssFont::SetFont(const QString& face, int8_t size, uint8_t style, uint8_t charset, int16_t rotation,
                      TssColor color)
{
    // Replaced before the look-up, so requests for automatic and for black share one font entry.
    if (color == ssAutoColor)
        color = ssBlack;
    const PssFontRec entry = m_owner->GetCache()->FindOrAddFont(face, style, color, rotation, size, charset);
    m_owner->Working().Font = entry;
    m_owner->StyleChanged(this, m_kind);
}

void TssFont::SetFontRec(const TssFontRec& entry)
{
    // Only the automatic colour needs replacing, so only then is the slower way through SetFont
    // taken.
    if (entry.Color == ssAutoColor) {
        SetFont(entry.GetFaceName(), entry.Size, entry.Style, entry.Charset, entry.Rotation, entry.Color);
        return;
    }
    // Without the face as a string: styles repeated cell by cell apply their entry again and again.
    m_owner->Working().Font = m_owner->GetCache()->FindOrAddFontRec(entry);
    m_owner->StyleChanged(this, m_kind);
}

void TssFont::Assign(const TssFont& other)
{
    // Passes values rather than the entry's address: `other` may belong to another cache, and
    // records compare fonts by address.
    SetFont(other.GetName(), other.GetSize(), other.GetStyle(), other.GetCharset(), other.GetRotation(),
            other.GetColor());
}

void TssFont::AssignTo(QFont& font, TssColor& color) const
{
    font.setFamily(GetName());
    const uint8_t style = GetStyle();
    font.setWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    // Without a positive size the font keeps the one it had. Rotation and charset are not carried
    // over.
    if (GetSize() > 0)
        font.setPointSize(GetSize());
    color = GetColor() == ssAutoColor ? ssBlack : GetColor();
}

// ---- brush ----

uint8_t TssBrush::GetPattern() const { return m_owner->Working().FillPattern; }
TssColor TssBrush::GetBackgroundColor() const { return m_owner->Working().BackgroundColor; }
TssColor TssBrush::GetPatternColor() const { return m_owner->Working().PatternColor; }

void TssBrush::SetBrush(uint8_t pattern, TssColor background, TssColor patternColor)
{
    // All three fields are set before the one commit, so no half-changed look is interned on the
    // way.
    TssCellStyleRec& working = m_owner->Working();
    working.FillPattern = pattern;
    working.BackgroundColor = background;
    working.PatternColor = patternColor;
    m_owner->StyleChanged(this, m_kind);
}

void TssBrush::Assign(const TssBrush& other)
{
    SetBrush(other.GetPattern(), other.GetBackgroundColor(), other.GetPatternColor());
}

// ---- edges ----

TssEdgeStyle::TssEdgeStyle(TssBorderStyle* borders, TssEdgeBorder edge)
    : TssStyle(borders->GetOwner(), scEdge), m_borders(borders), m_edge(edge)
{
}

TssEdgeStyleRec TssEdgeStyle::GetStored() const { return m_owner->Working().Borders[m_edge]; }

void TssEdgeStyle::SetLine(uint8_t lineStyle, TssColor color)
{
    TssEdgeStyleRec& stored = m_owner->Working().Borders[m_edge];
    // An unchanged edge skips the commit, and with it the copy to the neighbouring cell.
    if (stored.LineStyle == lineStyle && stored.Color == color)
        return;
    stored.LineStyle = lineStyle;
    stored.Color = color;
    m_owner->StyleChanged(this, m_kind);
}

void TssEdgeStyle::SetFromRec(const TssEdgeStyleRec& rec) { SetLine(rec.LineStyle, rec.Color); }

void TssEdgeStyle::Assign(const TssEdgeStyle& other) { SetFromRec(other.GetStored()); }

namespace {

// Whether the edge lies inside the merged area holding the cell.
bool EdgeInsideMergedArea(const TssCellStyle& owner, TssEdgeBorder edge)
{
    TRect area;
    // GetStorage is used unchecked, so the caller tests HasCell first. In an area of columns 2 to
    // 4, a cell in column 3 has both its left and right edges inside, while for column 2 the left
    // edge is on the rim.
    if (!owner.GetStorage()->GetMergedRectAt(TPoint{owner.GetCol(), owner.GetRow()}, area))
        return false;
    switch (edge) {
    case eLeft: return owner.GetCol() != area.Left;
    case eTop: return owner.GetRow() != area.Top;
    case eRight: return owner.GetCol() != area.Right;
    default: return owner.GetRow() != area.Bottom;
    }
}

} // namespace

uint8_t TssEdgeStyle::GetLineStyle() const
{
    const TssCellStyleRec& working = m_owner->Working();
    uint8_t line = working.Borders[m_edge].LineStyle;
    // The merged area comes first and hides even an explicit line. After that an explicit line
    // wins over the fill, and only lsDefault gives way to it. The default style keeps lsDefault
    // even when filled.
    if (working.IsMerged() && m_owner->HasCell() && EdgeInsideMergedArea(*m_owner, m_edge))
        line = lsNone;
    if (line != lsDefault)
        return line;
    if (!m_owner->IsDefaultStyle() && working.HasFill())
        return lsNone;
    return lsDefault;
}

TssColor TssEdgeStyle::GetColor() const
{
    // Only lsDefault turns into the automatic colour; for lsNone the stored colour is still
    // answered.
    return GetLineStyle() != lsDefault ? m_owner->Working().Borders[m_edge].Color : ssAutoColor;
}

// ---- borders ----

TssEdgeStyle* TssBorderStyle::GetEdge(TssEdgeBorder edge)
{
    if (m_owner->IsDefaultStyle()) {
        if (edge == eRight)
            edge = eLeft;
        else if (edge == eBottom)
            edge = eTop;
    }
    // The editor stays owned by this object, so callers must not delete it.
    std::unique_ptr<TssEdgeStyle>& slot = m_edges.at(size_t(edge));
    if (!slot)
        slot = std::make_unique<TssEdgeStyle>(this, edge);
    return slot.get();
}

void TssBorderStyle::Assign(TssBorderStyle& other)
{
    // Each changed edge is a commit of its own. If this is the default style, right and bottom
    // land on left and top, so the lines assigned last are the ones that stay.
    for (TssEdgeBorder edge : {eLeft, eTop, eRight, eBottom})
        GetEdge(edge)->Assign(*other.GetEdge(edge));
}
