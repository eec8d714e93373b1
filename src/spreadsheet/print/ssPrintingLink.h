#pragma once
// The sheet's report link: it answers the grid questions of the print engine
// for one sheet (how many printed rows and columns, their sizes, and each
// cell's text, font, colours, fill, alignment and sides) and builds one
// printed cell per grid position, with the merged areas laid over the grid,
// text running over empty neighbours and the double-line joins.
//
// Grid positions: column 0 and row 0 are the headings; grid column c >= 1 is
// sheet column c, grid row r sheet row r.

#include "common/base/Rect.h"
#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/print/dxPSCore.h"
#include "spreadsheet/print/ssPrintedCell.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TssSheet;
class TssStyledCell;
class TCustomdxGridSheetReportLink;

// The printed sheet (not owned), as the component a link prints.
class TssSheetWrapper {
public:
    TssSheetWrapper(TCustomdxGridSheetReportLink* owner, TssSheet* sheet) : m_owner(owner), m_sheet(sheet) {}
    TssSheet* Sheet() const { return m_sheet; }
    TCustomdxGridSheetReportLink* Owner() const { return m_owner; }

private:
    TCustomdxGridSheetReportLink* m_owner;
    TssSheet* m_sheet;
};

// What the link knows of one grid position.
class TssCellObject {
public:
    TssCellObject(TssSheet* sheet, int col, int row);
    ~TssCellObject();

    QString Text;
    TssMFCCellResult DisplayInfo;
    std::unique_ptr<TssStyledCell> Cell; // none for headings
};

// Which font faces the font database has, asked once a face for every link
// that shares the answers: each question is a fontconfig substitution, and
// the sheets of a composition name the same faces again and again.
class TdxPSInstalledFaces {
public:
    // `database` answers whether a face is installed: the system's font
    // database unless another is given.
    explicit TdxPSInstalledFaces(std::function<bool(const QString&)> database = {});
    bool Has(const QString& face);

private:
    std::function<bool(const QString&)> m_database;
    QHash<QString, bool> m_faces;
};

enum TdxPSGridSheetReportLinkOptionView : uint8_t {
    ssovRowAndColumnHeadings = 1u << 0,
    ssovGridLines = 1u << 1,
    ssovSuppressSourceFormats = 1u << 2,
};
using TdxPSGridSheetReportLinkOptionsView = uint8_t;

class TCustomdxGridSheetReportLink : public TBasedxReportLink {
public:
    TCustomdxGridSheetReportLink();
    ~TCustomdxGridSheetReportLink() override;
    QString ClassName() const override { return QStringLiteral("TCustomdxGridSheetReportLink"); }

    // The component: a wrapper of the printed sheet, owned by the link.
    void SetComponent(std::unique_ptr<TssSheetWrapper> wrapper);
    TssSheetWrapper* Component() const { return m_component.get(); }
    TssSheet* Sheet() const;

    TdxPSGridSheetReportLinkOptionsView OptionsView() const { return m_options; }
    void SetOptionsView(TdxPSGridSheetReportLinkOptionsView options);
    // 0-based cells; (-1, -1, -1, -1) is none.
    void SetPrintArea(const TRect& area);
    void ClearPrintArea() { SetPrintArea(MakeRect(-1, -1, -1, -1)); }
    TRect PrintArea() const { return m_printArea; }
    bool HasPrintArea() const { return m_printArea.Left >= 0; }
    // Print only the sheet's first selected range (in place of the print
    // area) when something is selected.
    bool OnlySelected() const { return m_onlySelected; }
    void SetOnlySelected(bool value);
    void Assign(const TCustomdxGridSheetReportLink& other);

    // The cell object of a grid position, made on first use.
    TssCellObject* GetSSCellObject(int col, int row);
    // Grid counts (headings included), computed once per build.
    int GetColCount();
    int GetRowCount();
    // Columns appended for text running past the right edge.
    int ExtraColumns() const { return m_extraColumns; }
    // The printed cell of a grid position (after the report is built), null when not printed.
    TdxReportCellSSString* PrintedCell(int gridCol, int gridRow);
    // The merged-area cells laid over the grid.
    std::vector<const TdxReportCellSSString*> MergedAreaCells();
    // The report column of a grid column (-1 when not printed) and its grid column.
    int ReportColOf(int gridCol) const;
    int ReportRowOf(int gridRow) const;
    // The grid column and row of a report column and row (-1 past the report).
    int GridColOf(int reportCol) const
    {
        return reportCol >= 0 && reportCol < int(m_reportCols.size()) ? m_reportCols[size_t(reportCol)] : -1;
    }
    int GridRowOf(int reportRow) const
    {
        return reportRow >= 0 && reportRow < int(m_reportRows.size()) ? m_reportRows[size_t(reportRow)] : -1;
    }
    // The answers about font faces, shared with the other links of a print.
    const std::shared_ptr<TdxPSInstalledFaces>& InstalledFaces() const { return m_installedFaces; }
    void ShareInstalledFaces(std::shared_ptr<TdxPSInstalledFaces> faces) { m_installedFaces = std::move(faces); }
    // What went wrong while printing (a host that failed on a control).
    const QStringList& Errors() const { return m_errors; }

    // Published properties.
    QColor Color = Qt::white;
    bool Effects3D = false;
    QColor FixedColor = QColor(0xC0, 0xC0, 0xC0);
    QFont FixedFont;
    bool FixedTransparent = false;
    QFont Font;
    QColor FontColor = Qt::black;
    QColor GridLineColor = QColor(0xC0, 0xC0, 0xC0);
    bool RowAutoHeight = false;
    bool Soft3D = true;
    bool Transparent = true;
    bool UseHorzDelimiters = false;
    bool UseVertDelimiters = false;
    void* Tag = nullptr;
    // Called for every printed cell once the link initialised it.
    std::function<void(TCustomdxGridSheetReportLink&, int gridCol, int gridRow, TdxReportCellSSString&)>
        OnInitializeItem;
    // Draws the cells that show host images (editor kind 6) into their
    // printed rectangles; false or unset, such a cell prints its text.
    std::function<bool(const TdxPSRenderInfo&, const TdxReportCellSSString&, const QRectF&)> OnPrintImages;

protected:
    void ConstructReport(TdxPSReportGrid& grid) override;
    bool BuildsRowsApart() const override { return true; }
    bool PageHoldsNothing(const TdxPSPage& page) override;
    void ConstructRows(TdxPSReportGrid& grid, const std::vector<std::pair<int, int>>& ranges,
                       std::pair<int, int> cols) override;

private:
    void ResetCaches();
    // The rectangle that limits the printed grid: the first selected range
    // when only the selection prints, else the print area; (-1, -1, -1, -1) for none.
    TRect PrintedArea() const;
    void ComputeCounts();
    QFont CellFont(const TssCellStyleRec* rec, const TssMFCCellResult& info, QColor& color);
    std::unique_ptr<TdxReportCellSSString> MakeCell(int gridCol, int gridRow);
    void InitHeading(TdxReportCellSSString& cell, int gridCol, int gridRow);
    void InitData(TdxReportCellSSString& cell, int gridCol, int gridRow);
    void InitSides(TdxReportCellSSString& cell, int gridCol, int gridRow);
    // The cells of the report rows of `ranges` (first and last, inclusive),
    // their merged areas, overflows and double-line joins.
    // With `cols` (a page's report columns), the cells of the columns around
    // them are built alone where the page depends on them: of each row, the
    // nearest cell on each side that a text's run stops at (it may run into
    // the page itself); the empty cells between are left out.
    void BuildRows(TdxPSReportGrid& grid, const std::vector<std::pair<int, int>>& ranges,
                   std::pair<int, int> cols = {0, -1});
    void AddMergedAreas(TdxPSReportGrid& grid, const std::vector<std::pair<int, int>>& ranges);
    void CalcOverflow(TdxPSReportGrid& grid, int firstRow, int lastRow);
    void AppendColumns(TdxPSReportGrid& grid);
    double ColWidthOf(int gridCol) const;
    double RowHeightOf(int gridRow) const;
    bool CellTransparent(int gridCol, int gridRow);
    void ReportControlError(const QString& message);

    int m_colCount = -1;
    std::unordered_map<long long, std::unique_ptr<TssCellObject>> m_cellObjects;
    int m_extraColumns = 0;
    TdxPSGridCellsAdapter m_adapter;
    TdxPSGridSheetReportLinkOptionsView m_options = ssovRowAndColumnHeadings;
    TRect m_printArea = MakeRect(-1, -1, -1, -1);
    bool m_onlySelected = false;
    bool m_buildingOverlays = false;
    bool m_addingExtraColumns = false;
    int m_rowCount = -1;
    // The rows of the sheet's cells and merged areas (without its drawings).
    int m_cellRows = 0;
    QFont m_cellFont;
    QFont m_headingFont;
    int m_headingFontIndex = -1;
    std::unique_ptr<TssSheetWrapper> m_component;

    // The first printed grid column and row (1 or the print area's).
    int m_firstCol = 1;
    int m_firstRow = 1;
    std::vector<int> m_reportCols; // grid column per report column
    std::vector<int> m_reportRows;
    std::shared_ptr<TdxPSInstalledFaces> m_installedFaces = std::make_shared<TdxPSInstalledFaces>();
    QStringList m_errors;
    TdxPSReportGrid* m_grid = nullptr;
};

class TdxGridSheetReportLink : public TCustomdxGridSheetReportLink {
public:
    QString ClassName() const override { return QStringLiteral("TdxGridSheetReportLink"); }
};
