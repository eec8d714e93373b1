#pragma once
// Writes a workbook as an Office Open XML spreadsheet package (transitional
// SpreadsheetML): the package is built whole in memory and reaches the target
// file only when every part was written, through a temporary file renamed over
// it. The same workbook always gives the same bytes.

#include "common/base/FormatSettings.h"
#include "common/containers/SharedComparers.h"
#include "common/containers/StringDictionary.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <vector>

class TssWorkbook;
class TssSheet;
class TssFormula;
class TSimpleXMLWriter;
class TNumberFormat;
struct TssCellStyleRec;
struct TssFontRec;

struct TssXLSXPatternInfo {
    TssSheet* sheet = nullptr;
    TssRect master;
    TssRect area;
};

struct TssXLSXDefinedNameInfo {
    TssSheet* scopeSheet = nullptr;
    TssPoint cell;
    QString text;
    QString name;
    bool local = false;
    bool reportInvalid = false;
    int32_t localSheetId = -1;
};

struct TssXLSXAdditionalValue {
    TssSheet* sheet = nullptr;
    TssPoint cell;
    QString text;
};

// What the questionnaire adds to a workbook for one export; owned by it.
class TssXSLXQstExportInfos {
public:
        std::vector<TssXLSXPatternInfo> PatternInfos;
    // Model sheet name to package sheet name, keys without regard to case.
    TssSheetRenames SheetRenames{CaseInsensitiveStringEqualityComparer()};
    std::vector<TssXLSXDefinedNameInfo> ExtraDefinedNames;
    std::vector<TssXLSXAdditionalValue> AdditionalValues;
};

// The differential styles of the workbook's conditional formats, numbered as
// the styles part lists them: equal styles share one number.
class TssXLSXDxfIndex : public IssMFCDxfIndex {
public:
    void Clear();
    // The style's number, a new one when it was not listed yet.
    int Add(const TssMFCStyle& style);
    int IndexOf(const TssMFCStyle& style) const override;
    const std::vector<TssMFCStyle>& Styles() const { return m_styles; }

private:
    std::vector<TssMFCStyle> m_styles;
    std::unordered_multimap<uint32_t, int> m_byHash;
};

class TssXLSXWriter : public IssValidationExportContext {
public:
    // `calcTarget`: the package is meant for the office suite whose version is probed.
    TssXLSXWriter(TssWorkbook* workbook, bool calcTarget);
    ~TssXLSXWriter() override;
    TssXLSXWriter(const TssXLSXWriter&) = delete;
    TssXLSXWriter& operator=(const TssXLSXWriter&) = delete;

    static QString ClassName() { return QStringLiteral("TssXLSXWriter"); }

    // False with `error` set when the package could not be built or the file
    // not replaced; the previous file is then untouched.
    bool SaveToFile(const QString& fileName, TssXSLXQstExportInfos* infos, QString& error);
    bool WritePackage(QByteArray& out, TssXSLXQstExportInfos* infos, QString& error);

    QString GetExportSheetName(const QString& name) const;
    QString GetFormulaText(const TssFormula* formula) const;
    bool IsCalcVersionAtLeast(int major, int minor) const;
    const QStringList& Warnings() const { return m_warnings; }
    int CalcMajor() const { return m_calcMajor; }
    int CalcMinor() const { return m_calcMinor; }
    // Reads "major.minor[.more]" as the probe does; both 0 when unreadable.
    static void ParseCalcVersion(const QString& text, int& major, int& minor);
    // The column width of `pixels` for a widest digit of `digitWidth` pixels.
    static double PixelsToColumnWidth(int pixels, int digitWidth);
    // The shortest text that reads back to the same double.
    static QString NumberText(double x);
    // The same for a single-precision number (column widths).
    static QString SingleText(float x);
    // `text` cut to at most `length` UTF-16 units, not splitting a character in two.
    static QString CutText(const QString& text, qsizetype length);
    // A cell text as SpreadsheetML carries it: characters XML cannot hold (and
    // CR, which XML readers turn into LF) written as "_xHHHH_".
    static QString EscapedCellText(const QString& text);

    // IssValidationExportContext
    QString GetExportSheetName(TssSheet* sheet) override;
    void AddWarning(const QString& text) override { m_warnings << text; }
    bool OfficeSuiteVersionBelow(int major, int minor) const override;
    const TssSheetRenames* SheetRenames() const override { return m_renames; }

private:
    struct TStyleKey;
    struct TStyleTables;

    void ProbeCalcVersion();
    // Sheets whose package name readers refuse get a name they accept, through the rename table.
    void MakeSheetNamesReadable(TssXSLXQstExportInfos* infos);
    void WriteRootRelationships();
    void WriteAppProperties();
    void WriteWorkbook();
    void WriteDefinedNames(TSimpleXMLWriter& xml, const std::unordered_map<const TssSheet*, int>& sheetIds);
    void WriteStyles();
    void WriteDxfs(TSimpleXMLWriter& xml);
    // The sheet's conditional formats; true when some need the extension block.
    bool WriteConditionalFormats(TssSheet& sheet, TSimpleXMLWriter& xml);
    void WriteConditionalFormatExtensions(TssSheet& sheet, TSimpleXMLWriter& xml);
    void WriteSharedStrings();
    void WriteSheet(TssSheet& sheet, int n);
    void WriteSheetData(TssSheet& sheet, TSimpleXMLWriter& xml);
    void WriteCols(TssSheet& sheet, TSimpleXMLWriter& xml);
    void WriteCell(TssSheet& sheet, const TssPoint& p, TSimpleXMLWriter& xml);
    void WriteDataValidations(TssSheet& sheet, TSimpleXMLWriter& xml);
    // Pictures, charts and comments are not written yet: one log line per sheet.
    void WriteSheetDrawings(TssSheet& sheet, int n);
    TStyleKey StyleKeyOf(TssSheet& sheet, const TssPoint& p) const;
    int StyleIndexOf(TssSheet& sheet, const TssPoint& p) const;
    QString StringTextOf(TssSheet& sheet, const TssPoint& p, const QString& text) const;
    void AddPart(const QString& name, const QByteArray& bytes);

    TssWorkbook* m_workbook;
    TFormatSettings m_usSettings;
    QHash<QString, int> m_sharedStrings;
    TssXLSXContentTypes m_contentTypes;
    std::unique_ptr<TStyleTables> m_styles;
    TssXLSXDxfIndex m_dxfIndex;
    int m_maxDigitWidth = 7;
    TssXSLXQstExportInfos* m_infos = nullptr;
    const TssSheetRenames* m_renames = nullptr;
    // The caller's renames and the names made readable, when some were.
    TssSheetRenames m_readableRenames{CaseInsensitiveStringEqualityComparer()};
    TssXLSXArchive* m_archive = nullptr;
    QStringList m_warnings;
    std::vector<TssSheet*> m_exported;
    bool m_calcTarget;
    int m_calcMajor = 0;
    int m_calcMinor = 0;
};
