#pragma once
// One worksheet of a workbook: its cell storages, its row and column headers,
// its view settings and the drawings placed on it. A host derives its own
// sheet class and answers the virtual operations; the workbook creates sheets
// through its host (see IssWorkbookHost::CreateSheet).

#include "common/base/Rect.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/selection/ssPrintArea.h"
#include "spreadsheet/model/selection/ssSelection.h"
#include "spreadsheet/model/sheet/ssSheetDrawing.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/sheet/ssXLSXSheetProtection.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TssWorkbook;
class TssMFCTable;
class TssListener;
class TssSheet;

// What else keeps cell ranges of a sheet and must follow its rows
// (conditional formats, row and column conditions): told after the sheet's
// own references have moved, before the cells move.
class IssRowShiftTarget {
public:
    virtual ~IssRowShiftTarget() = default;
    // Rows inserted (delta > 0) or removed (delta < 0) at the band's top row, over its columns.
    virtual void ShiftRows(TssSheet& changedSheet, const TssRect& band, int delta) = 0;
    // Once every cell has its final place.
    virtual void RowsShifted(TssSheet& changedSheet) = 0;
};

// Reasons a sheet is hidden (bits of TssSheet::Visibility).
enum : uint8_t { ssHiddenByUser = 1u << 0, ssHiddenByCondition = 1u << 1 };

class TssSheet {
public:
    static constexpr int DefaultColWidth = 85;
    static constexpr int DefaultRowHeight = 20;
    static constexpr uint32_t DefaultTabColor = 0x20000000u;

    explicit TssSheet(TssWorkbook* workbook);
    virtual ~TssSheet();
    TssSheet(const TssSheet&) = delete;
    TssSheet& operator=(const TssSheet&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TssSheet"); }
    // The sheet's tab image in the workbook's image list; -1 for none.
    virtual int GetTabImageIndex() const { return -1; }
    // Cells, drawings, headers, frozen panes; name, settings, zoom and tab colour stay.
    virtual void Clear();
    // A new empty picture of the host's picture class; none in the base.
    virtual ISheetPicturePtr CreatePicture() { return nullptr; }
    // Becomes a visible copy of `source` (possibly of another workbook).
    // References to the source's name in `sheets` (all sheets when null) then name this sheet.
    virtual void Assign(TssSheet& source, const std::vector<TssSheet*>* sheets = nullptr);
    // Answers of the host's own worksheet functions.
    virtual int GetPatternNumber(int col, int row) const;
    virtual int GetItemNumber() const { return -1; }
    virtual bool GetSheetNameOfItem(int item, const QString& groupName, QString& sheetName, int masterIndex) const;

    TssWorkbook* Workbook() const { return m_workbook; }
    TssCellStorage& Cells() { return m_cells; }
    const TssCellStorage& Cells() const { return m_cells; }
    const QString& Name() const { return m_name; }
    const TssValue* EmptyValue() const { return &m_emptyValue; }
    TssXLSXSheetProtection& Protection() { return m_protection; }
    TssDefinedNameDictionary& DefinedNames() { return m_definedNames; }
    TssPrintArea& PrintArea() { return m_printArea; }
    TssSelection& Selection() { return m_selection; }

    // Cell objects: the sheet owns them, the cell stores point at them.
    TssValidationConstraintTable& ValidationRules() { return m_validation; }
    // The sheet's conditional formats.
    TssMFCTable& MFCTable() const { return *m_mfcTable; }
    const std::vector<std::unique_ptr<TssHyperlink>>& Hyperlinks() const { return m_hyperlinks; }
    const std::vector<std::unique_ptr<TssDataSource>>& DataSources() const { return m_dataSources; }
    TssHyperlink* AddHyperlink(std::unique_ptr<TssHyperlink> link);
    TssDataSource* AddDataSource(std::unique_ptr<TssDataSource> source);
    // Hyperlinks and data sources that name the old sheet name the new one.
    void RenameObjectReferences(const QString& oldName, const QString& newName);
    // The cell has a lock whose condition holds for it.
    bool IsConditionallyLocked(int col, int row) const;

    // Settings.
    TPoint ScrollPosition;
    bool ShowZeros = true;
    bool ShowFormulas = false;
    uint8_t HiddenKind = 0;
    bool ShowHeaders = true;
    bool ShowGrid = true;
    int ColHeaderHeight = 20;
    int RowHeaderWidth = 40;
    bool Transparent = false;
    uint8_t ScrollBars = 3;
    bool AllowResizeCols = true;
    bool AllowResizeRows = true;
    bool AllowCopyToClipBoard = true;

    int GetFlapCol() const { return m_flapCol; }
    int GetFlapRow() const { return m_flapRow; }
    void SetFlapCol(int count) { m_flapCol = count < 0 ? 0 : count; }
    void SetFlapRow(int count) { m_flapRow = count < 0 ? 0 : count; }
    int GetZoom() const { return m_zoom; }
    void SetZoom(int zoom);
    int GetDefaultColWidth() const { return m_colHeader.GetDefaultSize(); }
    int GetDefaultRowHeight() const { return m_rowHeader.GetDefaultSize(); }
    void SetDefaultColWidth(uint16_t size);
    void SetDefaultRowHeight(uint16_t size);
    int GetColHeaderHeight() const;
    int GetRowHeaderWidth() const;
    TssSheetHeader& ColHeader() { return m_colHeader; }
    TssSheetHeader& RowHeader() { return m_rowHeader; }
    const TssSheetHeader& ColHeader() const { return m_colHeader; }
    const TssSheetHeader& RowHeader() const { return m_rowHeader; }
    // 0 columns, 1 rows; only the low 7 bits of the kind count.
    TssSheetHeader& GetHeader(int kind);
    uint32_t GetTabColor() const { return m_tabColor; }
    void SetTabColor(uint32_t color);
    void ClearTransparent() { Transparent = false; }

    // Visibility.
    uint8_t GetVisibility() const { return m_visibility; }
    // Only the workbook sets the set (TssWorkbook::SetSheetVisibility).
    void StoreVisibility(uint8_t visibility) { m_visibility = visibility; }
    bool IsVisible() const { return !(m_visibility & (ssHiddenByUser | ssHiddenByCondition)); }
    bool IsExported() const { return IsVisible() || HiddenKind != 2; }
    // Reasons 0..7; false when nothing changed (the workbook refuses to hide the last visible tab).
    bool Hide(int reason);
    bool Unhide(int reason);
    TssListener* GetListener() const;

    // Cells (1-based).
    const TssValue* GetValue(int col, int row) const { return m_cells.Values().GetValue(col, row); }
    const TssValue* GetValueAt(const TssPoint& p) const { return m_cells.Values().GetValueAt(p); }
    // Never null; a pending formula is evaluated first.
    const TssValue* GetCalculatedValue(int col, int row);
    // The same at a position on the grid.
    const TssValue* GetCalculatedValueAt(TssPoint p);
    // Evaluates `formula`, the very one stored at `p`, into the cell, whatever
    // its state: for those that hold the formulas stored (a recalculation's
    // list, the evaluator's walk of pending precedents), with no look-up of
    // the cell before nor of its value after.
    void EvaluateInto(TssFormula* formula, TssPoint p);
    // Stores the input of a typed text and recalculates its dependents;
    // `circular` tells that the cell's result is a circular reference.
    void SetInput(int col, int row, const QString& text, bool& circular);
    void ClearInputs(const std::vector<TssPoint>& cells, bool recalculate);
    QString GetCellEditText(int col, int row) const;
    TssEditorKind IsCellEditable(int col, int row) const;
    bool IsHiddenByCondition(int col, int row) const;
    void GetMergeAnchor(int col, int row, int& anchorCol, int& anchorRow) const;

    // Extent.
    int GetLastDataCol();
    int GetLastDataRow();
    int GetUsedColCount(bool withDrawings);
    int GetUsedRowCount(bool withDrawings);

    // Names.
    static bool IsValidSheetName(const QString& name);
    static QString SanitizeName(const QString& name);

    // Drawings: pictures first, then charts.
    std::vector<ISheetPicturePtr>& Pictures() { return m_pictures; }
    std::vector<ISheetChartPtr>& Charts() { return m_charts; }
    int GetDrawingCount() const { return int(m_pictures.size() + m_charts.size()); }
    ISheetDrawingPtr GetDrawing(int index) const;
    TRect GetDrawingRect(const ISheetDrawing& drawing, bool at100) const;
    void CopyCharts(TssSheet& source);

    // Rows (1-based bands; only the band's columns move). An insertion that
    // would push a used row off the sheet is refused before anything moves.
    void InsertRows(const TssRect& band, int count);
    void DeleteRows(const TssRect& band);
    // Styles and merges of the block repeated `count` times below it; the rows exist already.
    void RepeatRowBlockStyles(const TssRect& block, int count, bool bottomEdgeFromBelow);
    // Inserts `count` repetitions after the first `after` ones and fills them
    // (all but the block itself with `copyIntoAll`).
    void RepeatRowBlock(const TssRect& block, int count, int after, bool bottomEdgeFromBelow, bool copyIntoAll);
    // The `count` repetitions below the block, whose rows exist already, get its looks and content.
    void FillRowBlock(const TssRect& block, int count);
    // Not owned; each must outlive the sheet or remove itself.
    void AddRowShiftTarget(IssRowShiftTarget* target);
    void RemoveRowShiftTarget(IssRowShiftTarget* target);

    // Host queries of the own worksheet functions; "not found" without a host answer.
    bool GetAxis(int groupOffset, bool wantValue, int itemOffset, QString& axisValue, QString& axisName);
    bool GetAxisSheetName(const QString& groupName, const QString& axisValue, int occurrence, QString& sheetName);
    int64_t GetAttachmentSize(int col, int row);
    void GetCellHashInfo(const TssPoint& cell, QByteArray& stream);

private:
    friend class TssWorkbook;
    void SetNameField(const QString& name) { m_name = name; }
    int UsedExtent(bool withDrawings, bool cols);
    void CopyStores(TssSheet& source);
    void CopyStylesFrom(TssSheet& source);
    void CopySharedFrom(TssSheet& source);
    void CopyObjects(TssSheet& source);
    void CopyPictures(TssSheet& source);
    void ShiftRowReferences(const TssRect& band, const TssRect& moved, int delta, bool recordPending);
    void MoveBandRows(const TssRect& band, int delta, int lastRow);
    void ResetCells(const TssRect& area);
    // Where a merged area goes when rows of a band come in or go: `From` its
    // place before, `To` after, `Carried` the rows of it that move (all of
    // them, but for an area whose top rows are deleted).
    struct TMergedMove {
        TssRect From;
        TssRect To;
        TssRect Carried;
        enum { Stays, Moves, Dropped } Fate;
    };
    void ShiftMergedRows(const TssRect& band, int delta);
    void MarkMovedMergedCells(const TssRect& band, const std::vector<TMergedMove>& moves);
    void ApplyBlockStyles(const TssRect& block, const std::vector<TssCellStyleRec>& records,
                          const QList<TssRect>& merges, int firstRepeat, int lastRepeat, bool bottomEdgeFromBelow);
    // A block cell's content, read once for all the copies made of it.
    struct TBlockCell;
    TBlockCell ReadBlockCell(int col, int row);
    // `intoEmptyRow`: the target row was just inserted, so no store holds anything there.
    void CopyBlockCell(const TBlockCell& cell, int rowOffset, bool intoEmptyRow);

    TssWorkbook* m_workbook;
    // Declared before the cells, so that they outlive the stores pointing at them.
    std::vector<std::unique_ptr<TssHyperlink>> m_hyperlinks;
    std::vector<std::unique_ptr<TssDataSource>> m_dataSources;
    // Reading a store may refresh its cached extent, so const readers reach it too.
    mutable TssCellStorage m_cells;
    TssValidationConstraintTable m_validation{this};
    // After the cells: its end empties their rule lists.
    std::unique_ptr<TssMFCTable> m_mfcTable;
    std::unique_ptr<IssRowShiftTarget> m_conditioningShift;
    QString m_name;
    TssValue m_emptyValue;
    TssXLSXSheetProtection m_protection;
    TssDefinedNameDictionary m_definedNames;
    TssPrintArea m_printArea{this};
    TssSelection m_selection{this};
    uint8_t m_visibility = 0;
    std::vector<ISheetPicturePtr> m_pictures;
    std::vector<ISheetChartPtr> m_charts;
    int m_flapCol = 0;
    int m_flapRow = 0;
    int m_zoom = 100;
    TssSheetHeader m_colHeader;
    TssSheetHeader m_rowHeader;
    uint32_t m_tabColor = DefaultTabColor;
    std::vector<IssRowShiftTarget*> m_rowShiftTargets;
};
