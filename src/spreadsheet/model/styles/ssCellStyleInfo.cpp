/*
 * Flattens a style record into a copy that stands on its own, taking the font's fields out of the
 * entry the record points to and the four edges by value.
 */
#include "spreadsheet/model/styles/ssCellStyleInfo.h"

void StyleRecToInfoRec(const TssCellStyleRec& rec, TssCellStyleInfoRec& info)
{
    if (rec.Font) {
        info.FontName = rec.Font->GetFaceName();
        info.FontColor = rec.Font->Color;
        info.FontStyle = rec.Font->Style;
        info.Charset = rec.Font->Charset;
        // The size has to fit 0 to 255 to survive the narrowing.
        info.FontSize = static_cast<uint8_t>(rec.Font->Size);
        info.Rotation = rec.Font->Rotation;
    }
    info.HorzAlign = rec.HorzAlign;
    info.VertAlign = rec.VertAlign;
    info.WrapText = rec.WrapText;
    info.Options = rec.Options;
    info.FillPattern = rec.FillPattern;
    info.PatternColor = rec.PatternColor;
    info.BackgroundColor = rec.BackgroundColor;
    info.Edges = rec.Borders.Edges;
    info.Indent = rec.Indent;
}
