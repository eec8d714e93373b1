#include "spreadsheet/model/cells/ssStyledCell.h"

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

TssCellStyle* TssStyledCell::GetStyle()
{
    if (m_style)
        return m_style.get();
    m_style = std::make_unique<TssCellStyle>(&GetWorkbook()->StyleCache(), GetCol() - 1, GetRow() - 1,
                                             &GetSheet()->Cells());
    return m_style.get();
}
