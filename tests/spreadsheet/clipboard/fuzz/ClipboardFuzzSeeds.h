/*
 * Builds one small sheet in memory and writes four rectangles of it as clipboard streams, so that
 * the fuzz target's seed folder and the replay loop both start from well-formed input.
 */
#pragma once
// Streams the clipboard writer makes from a small sheet: every value kind, a
// merge, carried content, an empty last record.

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <vector>

inline std::vector<QByteArray> ClipboardFuzzSeeds()
{
    InstallCalculationEngine();
    TssWorkbook book(flEN);
    TssSheet* sheet = book.AddSheet(QStringLiteral("Feuille 1"));
    TssValueStorage& values = sheet->Cells().Values();
    values.SetValue(1, 1, TssValue::CreateNumber(1.5));
    values.SetValue(2, 1, TssValue::CreateString(QStringLiteral("texte\tavec\r\n\"séparateurs\"")));
    values.SetValue(3, 1, TssValue::CreateBoolean(true));
    values.SetValue(1, 2, TssValue::CreateError(errRef));
    TssValuePtr date = TssValue::CreateNumber(46000.5);
    date->SetNumberKind(TssNumberKind::DateTime);
    values.SetValue(2, 2, std::move(date));
    struct Carried : TssClipboardCellInfo {
        bool IsExported() const override { return true; }
    };
    auto info = std::make_unique<Carried>();
    // The length is given because the bytes are binary: 3 control bytes plus the 8 characters of
    // the text after them make 11.
    info->SetStream(QByteArray("\x01\x02\x03 content", 11));
    sheet->Cells().CellInfos().SetCellInfo(3, 2, info.release());
    sheet->Cells().MergedCells().Add(ssRect(1, 3, 2, 3));
    values.SetValue(3, 3, TssValue::Create());
    // Cells are numbered from 1 but these rectangles from 0 with both ends included: 1, 1, 2, 2
    // covers columns and rows 2 to 3, so it starts at the date.
    return {WriteClipboardStream(*sheet, TRect{0, 0, 2, 2}), WriteClipboardStream(*sheet, TRect{0, 0, 0, 0}),
            WriteClipboardStream(*sheet, TRect{1, 1, 2, 2}), WriteClipboardStream(*sheet, TRect{0, 2, 2, 2})};
}
