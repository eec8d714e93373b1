// The pattern filter part's values, read with the archive's reader.

#include "qst/core/document/QstPatternFilter.h"

#include "common/settings/LogWriter.h"
#include "common/xml/SAXElement.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

// Fills the filter's columns from the stored values, each shown as its cell would show it. The
// columns are made from the pattern first, then the part's elements are matched to them by
// position, so the part adds values but defines no column of its own.
void TQstPatternFilter::LoadFromXml(TQstReader& reader, const TSAXElement& element)
{
    InitColumns();
    TssSheet* sheet = m_pattern->FilterSheet();
    if (!sheet || !sheet->Workbook())
        return;
    TssWorkbook& workbook = *sheet->Workbook();
    const TNumberFormatter& formatter = workbook.NumberFormatter();
    const TssFnctLanguage shown = reader.GetSourceFormulaLanguage();
    for (int c = 0; c < element.GetChildCount(); ++c) {
        const TSAXElement& columnElement = *element.GetChild(c);
        const int col = QstIntAttribute(columnElement, QStringLiteral("c"), 0);
        const int row = QstIntAttribute(columnElement, QStringLiteral("r"), 0);
        // A position off the sheet is no cell of the block either.
        if (col < 1 || col > ssMaxCol || row < 1 || row > ssMaxRow)
            ThrowColumnMissing(col, row);
        // Columns are found by cell position (c, r), not by their order in the part.
        TQstPatternFilterColumn& column = GetColumn(ssPoint(col, row));
        for (int v = 0; v < columnElement.GetChildCount(); ++v) {
            const TSAXElement& valueElement = *columnElement.GetChild(v);
            const int index = QstIntAttribute(valueElement, QStringLiteral("f"), -1);
            const TSAXElement* stored = valueElement.FindChild(QStringLiteral("v"));
            // An entry without a <v> child stands for an empty value and is still added.
            const TssValuePtr value = stored ? reader.ReadValue(*stored) : TssValue::Create();
            TNumberFormat* format = nullptr;
            // Without "f" the index is -1 and no format applies. An index past the table is logged
            // and the value is kept without a format, so one bad index does not refuse the
            // document.
            if (index >= formatter.Formats().Count())
                workbook.Log(llError, QStringLiteral("Pattern %s: cannot find number format %d"), m_pattern->FilterName(),
                             int64_t(index));
            else if (index >= 0)
                format = formatter.Formats().GetItem(index);
            QString text;
            uint32_t color = 0;
            formatter.FormatValue(value.get(), format, text, color);
            bool flag = false;
            int code = 0;
            // The name is translated only when the formatted text reads as an English boolean or
            // error name. A boolean that its format shows as other text keeps that text.
            if (value->IsBoolean() && TryParseBooleanName(text, flEN, flag))
                text = GetBooleanName(flag, shown);
            else if (value->IsError() && text.startsWith(QLatin1Char('#')) && TryParseErrorName(text, flEN, code))
                text = GetErrorName(code, shown);
            column.AddValue(text, value.get(), format);
        }
    }
}
