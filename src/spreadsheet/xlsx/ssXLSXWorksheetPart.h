#pragma once
// One worksheet part ("xl/worksheets/sheetN.xml"): the sheet's view and
// format settings, columns, rows and cells, protection, merged cells,
// conditional formats and list validations, and the parts of its drawings
// and comments with the elements that refer to them.

#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXStyleIndex.h"

#include <QByteArray>
#include <QStringList>

class TSimpleXMLWriter;
class TssXLSXByteXml;
class TssSheet;
class TssXLSXCommentRuns;
class TssXLSXContext;
class TssXLSXMedia;
class TssXLSXPackage;

class TssXLSXWorksheetPart {
public:
    // `sheet` is sheet `number` (from 1) of the package; what cannot be
    // written as the model holds it is reported to `warnings`, and what a
    // cell loses (a text cut, a formula written as its value) to `losses`.
    // `media` and `commentRuns` are shared by the sheets of one package.
    TssXLSXWorksheetPart(const TssXLSXContext& context, QStringList& warnings, QStringList& losses, TssSheet& sheet,
                         int number, TssXLSXMedia& media, TssXLSXCommentRuns& commentRuns);
    // Has `progress` hear of the rows written, this being one of `sheets`
    // sheets; while the cells are listed before the rows, it is asked again
    // once it has waited `everyMs`.
    void SetProgress(const TssXLSXProgressHook* progress, int sheets,
                     int everyMs = TssXLSXProgressTicker::DefaultEveryMs)
    {
        m_progress = progress;
        m_sheets = sheets;
        m_progressEveryMs = everyMs;
    }
    void Write(TssXLSXPackage& package);
    // Where the write of sheet `number` of `sheets` stands before its first
    // row: none of the rows down to its last data row written.
    static TssXLSXProgress Before(TssSheet& sheet, int number, int sheets);

private:
    void WriteViews(TSimpleXMLWriter& xml);
    void WriteFormat(TSimpleXMLWriter& xml);
    void WriteCols(TSimpleXMLWriter& xml);
    // The "sheetData" element, as UTF-8 bytes.
    // The cells' element, deflated as its rows are written (a piece of the part, not its end).
    TssXLSXDeflated WriteSheetData();
    void WriteCell(const TssPoint& p, TssXLSXByteXml& xml);
    // False, with the loss told, for a formula longer than readers take.
    bool FormulaFits(const TssPoint& p, const QString& formula);
    void WriteProtection(TSimpleXMLWriter& xml);
    void WriteMergedCells(TSimpleXMLWriter& xml);

    const TssXLSXContext& m_context;
    QStringList& m_warnings;
    QStringList& m_losses;
    TssSheet& m_sheet;
    int m_number;
    TssXLSXStyleLookup m_styles;
    TssXLSXMedia& m_media;
    TssXLSXCommentRuns& m_commentRuns;
    const TssXLSXProgressHook* m_progress = nullptr;
    int m_sheets = 0;
    int m_progressEveryMs = TssXLSXProgressTicker::DefaultEveryMs;
};
