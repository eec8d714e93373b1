#pragma once
// One worksheet part ("xl/worksheets/sheetN.xml"): the sheet's view and
// format settings, columns, rows and cells, protection, merged cells,
// conditional formats and list validations.

#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/xlsx/ssXLSXStyleIndex.h"

#include <QStringList>

class TSimpleXMLWriter;
class TssSheet;
class TssXLSXContext;
class TssXLSXPackage;

class TssXLSXWorksheetPart {
public:
    // `sheet` is sheet `number` (from 1) of the package; what cannot be
    // written as the model holds it is reported to `warnings`.
    TssXLSXWorksheetPart(const TssXLSXContext& context, QStringList& warnings, TssSheet& sheet, int number);
    void Write(TssXLSXPackage& package);

private:
    void WriteViews(TSimpleXMLWriter& xml);
    void WriteFormat(TSimpleXMLWriter& xml);
    void WriteCols(TSimpleXMLWriter& xml);
    void WriteSheetData(TSimpleXMLWriter& xml);
    void WriteCell(const TssPoint& p, TSimpleXMLWriter& xml);
    void WriteProtection(TSimpleXMLWriter& xml);
    void WriteMergedCells(TSimpleXMLWriter& xml);
    // Pictures, charts and comments are not written yet: one log line per sheet.
    void WriteDrawings();

    const TssXLSXContext& m_context;
    QStringList& m_warnings;
    TssSheet& m_sheet;
    int m_number;
    TssXLSXStyleLookup m_styles;
};
