#pragma once
// The host of a workbook, in parts: the few questions every host answers
// (IssWorkbookHost), what a cell's control shows (IssCellContentHost) and
// accepts (IssCellInputHost), the system's own worksheet functions
// (IssHostFunctions) and the events of the workbook and its view
// (IssWorkbookEvents). A host hands out the parts it has; a missing part,
// like an operation a part does not override, gives the answer of a workbook
// without a host. Cells are model cells (1-based), one TssPoint each.
// The view reaches every part through ssHostRelay.h, which stays silent while
// the workbook's listener is muted.

#include "common/base/Rect.h"
#include "spreadsheet/model/references/SheetDependency.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TssWorkbook;
class TssSheet;
class TssSheetHeader;
class ISheetDrawing;
class IssCellImagesHost;

// The model cell of a view cell: the view counts columns and rows from 0.
inline TssPoint HostCell(int viewCol, int viewRow) { return ssPoint(viewCol + 1, viewRow + 1); }
inline TssPoint HostCell(const TPoint& viewCell) { return HostCell(viewCell.X, viewCell.Y); }

// A host's word on a proposed input: refused, or accepted with the value it
// takes (the proposal unless the host changed it).
template <typename T>
struct TssVerdict {
    bool Accepted = true;
    T Value{};
};

// What a cell's control shows.
struct TssButtonText {
    int Columns = 1;
    int Items = 0;
};
struct TssListItems {
    int Selected = -1;
    QStringList Captions;
};
struct TssScrollValues {
    int Position = 0;
    int Maximum = 100;
    int Minimum = 0;
    bool Vertical = false;
};
struct TssCheckText {
    bool Checked = false;
    QString Caption;
};
// The picture behind a sheet and the part of it drawn from the top-left corner.
struct TssSheetBackground {
    QImage Picture;
    TRect Source;
};
// A group's axis item found by a worksheet function.
struct TssAxisItem {
    QString Value;
    QString Name;
};

// What a cell's control shows: a control a host does not describe (no
// answer) keeps the asker's own default.
class IssCellContentHost {
public:
    virtual ~IssCellContentHost() = default;
    virtual bool CellMark(TssSheet*, const TssPoint&) { return false; }
    virtual QString CellHint(TssSheet*, const TssPoint&) { return QString(); }
    virtual std::optional<TssButtonText> ButtonText(TssSheet*, const TssPoint&) { return std::nullopt; }
    virtual std::optional<TssListItems> ListItems(TssSheet*, const TssPoint&) { return std::nullopt; }
    virtual std::optional<TssScrollValues> ScrollValues(TssSheet*, const TssPoint&) { return std::nullopt; }
    virtual std::optional<TssCheckText> CheckText(TssSheet*, const TssPoint&) { return std::nullopt; }
    // The two tool buttons beside the active cell.
    virtual bool ToolEnabled(TssSheet*) { return false; }
    virtual bool AltToolEnabled(TssSheet*) { return false; }
    // Asked of a sheet whose background flag is set; a null picture leaves
    // the sheet's default fill. (Cells that show host images ask a host of
    // the painter's own: spreadsheet/paint/ssCellImagesHost.h.)
    virtual TssSheetBackground Background(TssSheet*) { return {}; }
};

// What a cell accepts, and where input goes next.
class IssCellInputHost {
public:
    virtual ~IssCellInputHost() = default;
    // A committed edit of the active cell.
    virtual TssVerdict<QString> ValidateEdit(TssSheet*, const QString& text) { return {true, text}; }
    virtual TssVerdict<int> ListItemSelect(TssSheet*, const TssPoint&, int index) { return {true, index}; }
    virtual TssVerdict<bool> CheckToggle(TssSheet*, const TssPoint&, bool state) { return {true, state}; }
    // part: 0 the first arrow, 1 the thumb (dragging), 2 the second arrow.
    virtual TssVerdict<double> NumberChange(TssSheet*, const TssPoint&, double value, bool /*dragging*/, int /*part*/)
    {
        return {true, value};
    }
    // True when the host handled the click (a double click then does nothing).
    virtual bool CellClick(TssSheet*, const TssPoint&) { return false; }
    virtual void BeforeEdit(TssSheet*, const TssPoint&) {}
    virtual void EditTextChanged(TssSheet*, const TssPoint&, const QString& /*text*/) {}
    virtual void FormulaError(TssSheet*, const TssPoint&, const QString& /*text*/) {}
    virtual void InputRefused(TssSheet*, const TssPoint&, const QString& /*text*/) {}
    // True when the host pasted (or cleared) itself; false lets the view do it.
    virtual bool Paste(TssSheet*, const TssPoint&) { return false; }
    virtual bool DeleteCells(TssSheet*) { return false; }
    // Tab and Enter step to the next input cell instead of the next cell.
    virtual bool TabMovesToInputCells() { return false; }
    virtual bool IsInputCell(TssSheet*, const TssPoint&) { return false; }
};

// The system's own worksheet functions ask the host; no answer means "not found".
class IssHostFunctions {
public:
    virtual ~IssHostFunctions() = default;
    virtual std::optional<TssAxisItem> Axis(TssSheet*, int /*groupOffset*/, bool /*wantValue*/, int /*itemOffset*/)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> AxisSheetName(TssSheet*, const QString& /*groupName*/, int /*occurrence*/,
                                                 const QString& /*axisValue*/)
    {
        return std::nullopt;
    }
    // -1 without an attachment.
    virtual int64_t AttachmentSize(TssSheet*, const TssPoint&) { return -1; }
    // The bytes hashed so far, with what stands for the cell's hidden content.
    virtual QByteArray CellHashInfo(TssSheet*, const TssPoint&, QByteArray stream) { return stream; }
    // Null without an address.
    virtual TssValuePtr ValidMailAddress(TssSheet*) { return nullptr; }
    virtual TssValuePtr AdminMailAddress(TssSheet*) { return nullptr; }
    // An invalid range means no list of that name.
    virtual TSheetDependency NamedList(TssSheet*, const QString& /*listName*/) { return TSheetDependency(); }
};

// What happened in the workbook and its view.
class IssWorkbookEvents {
public:
    virtual ~IssWorkbookEvents() = default;
    virtual void OnRecalculated(TssWorkbook&) {}
    virtual void OnProgressStart(TssWorkbook&, int /*formulaCount*/) {}
    virtual void OnProgressStep(TssWorkbook&) {}
    // The active sheet changed (TssWorkbook::ActiveSheetChanged): first the
    // one, then the other.
    virtual void OnTabChange(TssWorkbook&) {}
    virtual void OnActiveSheetChanged(TssSheet*, bool /*flag*/) {}
    // A completed input: told even while the listener is muted.
    virtual void OnInputDone(TssWorkbook&) {}
    virtual void OnSizeChanging(TssSheet*, TssSheetHeader&, int /*index*/) {}
    virtual void OnZoomChanged(TssSheet*, int /*oldZoom*/, int /*newZoom*/) {}
    virtual void OnOutlineChanged(TssSheet*, TssSheetHeader&) {}
};

class IssWorkbookHost {
public:
    virtual ~IssWorkbookHost() = default;

    // The editor of a cell without cell information.
    virtual TssEditorKind GetDefaultEditorKind(TssWorkbook&) { return TssEditorKind::Text; }
    // A click on a clickable drawing; true when consumed. The answer of a
    // workbook without a host is TssWorkbook::EventsEnabled().
    virtual bool DrawingClicked(TssWorkbook& workbook, ISheetDrawing& drawing);
    // A new sheet of the host's sheet class; the workbook owns it.
    virtual TssSheet* CreateSheet(TssWorkbook& workbook);
    // Points.
    virtual int GetHeaderFontSize() { return 8; }
    virtual void WriteLog(int /*level*/, const QString& /*text*/) {}

    // The parts this host has (null: none).
    virtual IssCellContentHost* CellContent() { return nullptr; }
    virtual IssCellInputHost* CellInput() { return nullptr; }
    virtual IssHostFunctions* Functions() { return nullptr; }
    virtual IssWorkbookEvents* Events() { return nullptr; }
    // Cells that show host images are laid out and painted by the screen's
    // layers, which define this part (paint/ssCellImagesHost.h); the model
    // only hands it on.
    virtual IssCellImagesHost* ImageCells() { return nullptr; }
};
