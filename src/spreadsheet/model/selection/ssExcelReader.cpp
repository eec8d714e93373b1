/*
 * Stores the workbook pointer unowned and asserts that it is not null.
 */
#include "spreadsheet/model/selection/ssExcelReader.h"

#include "common/base/HxException.h"

TssExcelReader::TssExcelReader(TssWorkbook* workbook) : m_workbook(workbook)
{
    HX_ASSERT(workbook != nullptr, QStringLiteral("Spreadsheet\\UssSheet"), 1);
}
