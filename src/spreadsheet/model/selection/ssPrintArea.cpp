#include "spreadsheet/model/selection/ssPrintArea.h"

#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"

// The area is kept as it was set and widened against the merged areas as
// they are when it is read: after a merge is undone it reads back as set.
TRect TssPrintArea::Normalized() const
{
    if (IsEmpty())
        return m_area;
    return m_sheet->Cells().MergedCells().ExpandToMerges(m_area);
}

TRect TssPrintArea::GetRect() const { return Normalized(); }

void TssPrintArea::SetRect(const TRect& rect) { m_area = rect; }

bool TssPrintArea::SetFromText(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return true;
    }
    QString sheetName;
    TssRect range;
    TssRefFlags flags;
    if (!ParseSheetRangeRef(text, sheetName, range, flags))
        return false;
    SetRect(TRect{range.GetLeft() - 1, range.GetTop() - 1, range.GetRight() - 1, range.GetBottom() - 1});
    return true;
}

QString TssPrintArea::ToString() const
{
    if (IsEmpty())
        return QString();
    const TRect r = GetRect();
    return RangeRefToStr(ssRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1), RelativeRefFlags);
}

void TssPrintArea::Offset(int dCol, int dRow)
{
    if (IsEmpty())
        return;
    m_area.Left += dCol;
    m_area.Right += dCol;
    m_area.Top += dRow;
    m_area.Bottom += dRow;
}
