/*
 * Fills two entries of the shared model hooks, through which a style record gains a reference and
 * a sheet finds its default record; a sheet without a workbook raises an exception.
 */
#include "common/base/HxException.h"
#include "spreadsheet/model/ModelHooks.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

void InstallStyleModelHooks()
{
    TssModelHooks& hooks = EditModelHooks();
    hooks.AddStyleRecRef = &AddStyleRecRef;
    hooks.DefaultStyleRec = [](const TssSheet* sheet) -> TssCellStyleRec* {
        if (!sheet || !sheet->Workbook())
            throw Exception(QStringLiteral("TssStyleCache: the sheet has no workbook"));
        return sheet->Workbook()->StyleCache().GetDefaultRec();
    };
}
