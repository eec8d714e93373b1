/*
 * Makes the style editor on first request and pushes a carried look through it, one group of
 * attributes at a time.
 */
#include "spreadsheet/model/cells/ssStyledCell.h"

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

TssCellStyle* TssStyledCell::GetStyle()
{
    if (m_style)
        return m_style.get();
    // The editor is given positions counted from 0 while the handle counts from 1: A1 is passed as
    // 0, 0.
    m_style = std::make_unique<TssCellStyle>(&GetWorkbook()->StyleCache(), GetCol() - 1, GetRow() - 1,
                                             &GetSheet()->Cells());
    return m_style.get();
}

void TssStyledCell::ApplyStyleInfo(const TssCellStyleInfoRec& info)
{
    TssCellStyle* style = GetStyle();
    style->GetBrush()->SetBrush(info.FillPattern, info.BackgroundColor, info.PatternColor);
    style->SetOptions(info.Options);
    style->SetHorzAlign(info.HorzAlign);
    style->SetVertAlign(info.VertAlign);
    style->SetWrapText(info.WrapText != 0);
    style->SetIndent(info.Indent);
    style->GetFont()->SetFont(info.FontName, static_cast<int8_t>(info.FontSize), info.FontStyle, info.Charset,
                              info.Rotation, info.FontColor);
    // The loop index serves both as TssEdgeBorder and as position in Edges, so the two must keep
    // the same order.
    for (int e = 0; e < 4; ++e)
        style->SetEdge(static_cast<TssEdgeBorder>(e), info.Edges[size_t(e)].LineStyle, info.Edges[size_t(e)].Color);
}
