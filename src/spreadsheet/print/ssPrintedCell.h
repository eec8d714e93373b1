#pragma once
// A printed spreadsheet cell: what the engine's text cell draws plus what a
// sheet shows and it cannot (patterned fills, data bars and icons, in-cell
// controls, rotated, indented and justified text, text running over empty
// neighbours, double-line borders joined with the neighbours' borders); the
// grid access to the cells being built, and the border painter.

#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/print/dxPSCore.h"

#include <array>
#include <cstdint>

class TssSheet;
class TdxReportCellSSString;

// Flags of a printed cell's format word.
enum : uint16_t {
    ssfFillAligned = 1u << 0,
    ssfHeading = 1u << 1,
    ssfInMergedArea = 1u << 2,
    ssfFirstPrintedCol = 1u << 3,
    ssfFirstPrintedRow = 1u << 4,
    ssfAppendedColumn = 1u << 5,
};

// The report's cells being built, as a grid of rows.
class TdxPSGridCellsAdapter {
public:
    explicit TdxPSGridCellsAdapter(const TdxPSReportGrid* grid = nullptr) : m_grid(grid) {}
    void SetGrid(const TdxPSReportGrid* grid) { m_grid = grid; }

    TdxReportCellSSString* Cell(int col, int row) const;
    // 0 left, 1 top, 2 right, 3 bottom; none past the grid's edges.
    TdxReportCellSSString* Neighbor(int col, int row, int side) const;
    int ColCount() const { return m_grid ? m_grid->ColCount() : 0; }
    int RowCount() const { return m_grid ? m_grid->RowCount() : 0; }
    double ColLeft(int col) const { return m_grid ? m_grid->ColLeft(col) : 0; }
    double ColWidth(int col) const;
    double RowTop(int row) const { return m_grid ? m_grid->RowTop(row) : 0; }

private:
    const TdxPSReportGrid* m_grid;
};

// Draws a printed cell's sides: each side's rectangle shortened at its ends
// by the corner sizes; a double line as a polygon whose corners move inwards
// where the perpendicular edge is double too.
class TdxPSCellPatternsBorderPainter {
public:
    explicit TdxPSCellPatternsBorderPainter(const TdxReportCellSSString& cell) : m_cell(cell) {}
    void DrawBorders(const TdxPSRenderInfo& info, const QRectF& rect) const;
    // The polygon of a side (for the tests and the painter).
    QPolygonF SidePolygon(int side, const QRectF& rect, double lineWidth, bool pdfCanvas) const;

private:
    const TdxReportCellSSString& m_cell;
};

class TdxReportCellSSString : public TdxReportCellString {
public:
    QString ClassName() const override { return QStringLiteral("TdxReportCellSSString"); }

    void DrawBackground(const TdxPSRenderInfo& info, const QRectF& rect) const override;
    void DrawContent(const TdxPSRenderInfo& info, const QRectF& rect) const override;
    void DrawBorders(const TdxPSRenderInfo& info, const QRectF& rect) const override;
    QRectF TextRect(const QRectF& rect) const override;
    void ScaleBy(double ratio) override;

    // A side counts when the cell has it.
    bool HasSide(int side) const { return (Sides >> side) & 1; }
    bool IsDoubleSide(int side) const { return HasSide(side) && SidePatterns[size_t(side)]->IsDoubleLine(); }
    const TdxPSEdgePattern& SidePattern(int side) const { return *SidePatterns[size_t(side)]; }
    // Corner flags and sizes from the cell's sides and its neighbours'.
    void CalcDoubleLineJoins(const TdxPSGridCellsAdapter& adapter, int col, int row);
    bool CornerFlag(int side, int corner) const { return (DoubleLineCorners >> (side * 4 + corner)) & 1u; }
    // end 0: the side's top or left end; 1: its bottom or right end.
    int CornerSize(int side, int end) const { return int((DoubleLineCornerSizes >> ((side * 2 + end) * 2)) & 3u); }
    bool Flag(uint16_t flag) const { return (FormatFlags & flag) != 0; }

    // Which kind of content printed (tests): 0 text, 5 options, 6 images, 7 check box, 9 scroll bar.
    mutable int PrintedKind = 0;

    std::array<QColor, 4> SideColors{Qt::black, Qt::black, Qt::black, Qt::black};
    std::array<const TdxPSEdgePattern*, 4> SidePatterns{&TdxPSSolidEdgePattern::Instance(),
                                                        &TdxPSSolidEdgePattern::Instance(),
                                                        &TdxPSSolidEdgePattern::Instance(),
                                                        &TdxPSSolidEdgePattern::Instance()};
    uint32_t DoubleLineCorners = 0;
    uint32_t DoubleLineCornerSizes = 0;
    TssSheet* Sheet = nullptr;
    int SheetCol = 0; // 1-based; 0 for headings
    int SheetRow = 0;
    TssMFCCellResult DisplayInfo;
    // Copy of the display record's style (the record may go while the report lives).
    TssCellStyleRec StyleRec;
    bool HasStyleRec = false;
    // Report units the text runs over the neighbours to the left and to the right.
    double OverflowLeft = 0;
    double OverflowRight = 0;
    bool MergedAreaCell = false;
    uint16_t FormatFlags = 0;
    // The editor kind the cell prints (5, 6, 7, 9 draw controls).
    int EditorKind = 1;
    // The sheet size of the cell (of the merged area for its cell) in report units.
    double SheetWidth = 0;
    // Fonts drawn through the canvas wrapper (rotated, indented, justified text).
    QFont WrapperFont;
    int16_t Rotation = 0;
    uint8_t Indent = 0;
    uint8_t StyleHorzAlign = 0;
    uint8_t StyleVertAlign = 0;
    // The link's messages while printing (a host that failed).
    std::function<void(const QString&)> OnError;
    // Draws an image cell (editor kind 6) into its rectangle; unset or false,
    // the cell prints its text.
    std::function<bool(const TdxPSRenderInfo&, const TdxReportCellSSString&, const QRectF&)> OnPrintImages;

    // Rotated, indented and justified text goes through the sheet's canvas wrapper.
    bool DrawsThroughWrapper() const { return NeedsWrapper(); }

private:
    bool DrawControl(const TdxPSRenderInfo& info, const QRectF& content) const;
    void DrawThroughWrapper(const TdxPSRenderInfo& info, const QRectF& rect) const;
    bool NeedsWrapper() const;
};
