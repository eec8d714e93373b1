#pragma once
// What the parts of one package share, read-only once made: the exported
// sheets and the names they bear in the package, the office suite written
// for, and the tables the parts number things by (cell formats, differential
// styles, shared strings). It is made once the workbook holds what the
// export adds to it.

#include "common/base/FormatSettings.h"
#include "common/containers/SharedComparers.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/xlsx/ssXLSXConditionalFormats.h"
#include "spreadsheet/xlsx/ssXLSXExportInfos.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXSharedStrings.h"
#include "spreadsheet/xlsx/ssXLSXStyleIndex.h"

#include <QString>

#include <unordered_map>
#include <vector>

class TssFormula;
class TssSheet;
class TssWorkbook;

// The office suite a package is meant for, and its probed version.
struct TssXLSXCalcTarget {
    bool enabled = false;
    int major = 0;
    int minor = 0;
    bool IsVersionAtLeast(int atLeastMajor, int atLeastMinor) const
    {
        return enabled && (major > atLeastMajor || (major == atLeastMajor && minor >= atLeastMinor));
    }
    // True when the package is meant for the suite and its version is older.
    bool IsVersionBelow(int belowMajor, int belowMinor) const
    {
        return enabled && !IsVersionAtLeast(belowMajor, belowMinor);
    }
};

class TssXLSXContext final : public IssCellExportContext {
public:
    // `infos` (optional) is read only: its renames are copied when some sheet needs a readable name.
    // `ticker` (optional) hears the cells gathered into the tables as they are.
    TssXLSXContext(TssWorkbook& workbook, TssXSLXQstExportInfos* infos, const TssXLSXCalcTarget& target,
                   TssXLSXProgressTicker* ticker = nullptr);
    TssXLSXContext(const TssXLSXContext&) = delete;
    TssXLSXContext& operator=(const TssXLSXContext&) = delete;

    TssWorkbook& Workbook() const { return m_workbook; }
    const TssXSLXQstExportInfos* Infos() const { return m_infos; }
    const TssXLSXCalcTarget& CalcTarget() const { return m_target; }
    // The sheets the package holds, in tab order; sheet n of the package is ExportedSheets()[n - 1].
    const std::vector<TssSheet*>& ExportedSheets() const { return m_exported; }
    // The sheet's place among the exported ones, from 0; -1 for a sheet left out.
    int LocalSheetId(const TssSheet* sheet) const;

    // Model sheet name to package sheet name; null when no sheet is renamed.
    const TssSheetRenames* SheetRenames() const { return m_renames; }
    QString ExportSheetName(const QString& name) const override;
    QString ExportSheetName(const TssSheet* sheet) const;
    // A formula as the package writes it: English, invariant separators, sheets by their package names.
    QString FormulaText(const TssFormula& formula) const;
    // The text a string cell is written with: cut to the readers' limit, and a
    // formula's result naming a renamed sheet names it as the package does.
    QString StringCellText(TssSheet& sheet, const TssPoint& p, const QString& text) const;
    const TFormatSettings& USSettings() const { return m_usSettings; }
    // The widest digit of the workbook's default font, in pixels (column widths).
    int MaxDigitWidth() const { return m_maxDigitWidth; }

    const TssXLSXStyleIndex& StyleIndex() const { return m_styleIndex; }
    const TssXLSXDxfIndex& DxfIndex() const { return m_dxfIndex; }
    const TssXLSXSharedStrings& SharedStrings() const { return m_sharedStrings; }

private:
    // Sheets whose package name readers refuse get a name they accept, through the rename table.
    void MakeSheetNamesReadable();

    TssWorkbook& m_workbook;
    TssXSLXQstExportInfos* m_infos;
    TssXLSXCalcTarget m_target;
    TFormatSettings m_usSettings;
    std::vector<TssSheet*> m_exported;
    std::unordered_map<const TssSheet*, int> m_localSheetIds;
    const TssSheetRenames* m_renames = nullptr;
    // The caller's renames and the names made readable, when some were.
    TssSheetRenames m_readableRenames{CaseInsensitiveStringEqualityComparer()};
    int m_maxDigitWidth = 7;
    TssXLSXStyleIndex m_styleIndex;
    TssXLSXDxfIndex m_dxfIndex;
    TssXLSXSharedStrings m_sharedStrings;
};
