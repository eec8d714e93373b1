#pragma once
// The host of a workbook: the questions a host answers and the events it hears.
// Every operation has the answer of a workbook without a host, so a host
// overrides only what it needs. Out-arguments arrive preset; an operation
// that a host does not override leaves them as they are.

#include "common/base/Rect.h"
#include "spreadsheet/model/references/SheetDependency.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TssWorkbook;
class TssSheet;
class TssSheetHeader;
class ISheetDrawing;
class QImage;

class IssWorkbookHost {
public:
    virtual ~IssWorkbookHost() = default;

    // Questions.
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
    virtual bool TabMovesToInputCells() { return false; }
    virtual bool IsInputCell(TssSheet*, int /*col*/, int /*row*/) { return false; }

    // Workbook events.
    virtual void OnRecalculated(TssWorkbook&) {}
    virtual void OnProgressStart(TssWorkbook&, int /*formulaCount*/) {}
    virtual void OnProgressStep(TssWorkbook&) {}
    // The active sheet changed (TssWorkbook::ActiveSheetChanged): first the
    // one, then the other.
    virtual void OnTabChange(TssWorkbook&) {}
    virtual void OnActiveSheetChanged(TssSheet*, bool /*flag*/) {}
    virtual void OnInputDone(TssWorkbook&) {}
    // An empty range means no list of that name.
    virtual void OnResolveNamedList(TssSheet*, const QString& /*listName*/, TSheetDependency& /*range*/) {}

    // Host queries of the own worksheet functions.
    virtual void OnGetAxis(TssSheet*, int /*groupOffset*/, bool& /*found*/, bool /*wantValue*/, int /*itemOffset*/,
                           QString& /*axisValue*/, QString& /*axisName*/)
    {
    }
    virtual void OnGetAxisSheetName(TssSheet*, const QString& /*groupName*/, bool& /*found*/, int /*occurrence*/,
                                    const QString& /*axisValue*/, QString& /*sheetName*/)
    {
    }
    virtual void OnGetAttachmentSize(TssSheet*, const TssPoint& /*cell*/, int64_t& /*size*/) {}
    virtual void OnGetCellHashInfo(TssSheet*, const TssPoint& /*cell*/, QByteArray& /*stream*/) {}
    // A new value, or null.
    virtual void OnGetValidMailAddress(TssSheet*, TssValuePtr& /*value*/) {}
    virtual void OnGetAdminMailAddress(TssSheet*, TssValuePtr& /*value*/) {}

    // Questions and notifications of the view, relayed by TssListener (1-based cells).
    virtual void OnCellClick(TssSheet*, int /*col*/, bool& /*handled*/, int /*row*/) {}
    virtual void OnSizeChanging(TssSheet*, TssSheetHeader&, int /*index*/) {}
    virtual void OnGetCellMark(TssSheet*, int /*col*/, bool& /*mark*/, int /*row*/) {}
    virtual void OnGetButtonText(TssSheet*, int /*col*/, int& /*columnCount*/, int& /*itemCount*/, int /*row*/) {}
    virtual void OnGetListItems(TssSheet*, int /*col*/, int& /*selected*/, QString& /*extra*/,
                                QStringList& /*captions*/, int /*row*/)
    {
    }
    virtual void OnGetInfoBrick(TssSheet*, int /*col*/, int& /*position*/, int& /*maximum*/, int& /*minimum*/,
                                bool& /*vertical*/, int /*row*/)
    {
    }
    virtual void OnGetCheckText(TssSheet*, int /*col*/, bool& /*checked*/, QString& /*caption*/, int /*row*/) {}
    virtual void OnValidateEdit(TssSheet*, QString& /*text*/, bool& /*accepted*/) {}
    virtual void OnListItemSelect(TssSheet*, int /*col*/, bool& /*accepted*/, int& /*index*/, int /*row*/) {}
    virtual void OnCheckToggle(TssSheet*, int /*col*/, bool& /*accepted*/, bool& /*state*/, int /*row*/) {}
    virtual void OnNumberChange(TssSheet*, int /*col*/, bool& /*accepted*/, bool /*dragging*/, double& /*value*/,
                                int /*part*/, int /*row*/)
    {
    }
    virtual void OnGetCellHint(TssSheet*, int /*col*/, QString& /*hint*/, int /*row*/) {}
    virtual void OnBeforeEdit(TssSheet*, int /*col*/, int /*row*/) {}
    virtual void OnEditTextChanged(TssSheet*, int /*col*/, const QString& /*text*/, int /*row*/) {}
    virtual void OnZoomChanged(TssSheet*, int /*oldZoom*/, int /*newZoom*/) {}
    virtual void OnGetToolEnabled(TssSheet*, bool& /*enabled*/) {}
    virtual void OnGetAltToolEnabled(TssSheet*, bool& /*enabled*/) {}
    virtual void OnFormulaError(TssSheet*, int /*col*/, const QString& /*text*/, int /*row*/) {}
    virtual void OnInputRefused(TssSheet*, int /*col*/, const QString& /*text*/, int /*row*/) {}
    // True when the host pasted (or cleared) itself; false lets the view do it.
    virtual bool OnPaste(TssSheet*, int /*col*/, int /*row*/) { return false; }
    virtual bool OnDeleteCells(TssSheet*) { return false; }
    virtual void OnOutlineChanged(TssSheet*, TssSheetHeader&) {}

    // The picture behind a sheet whose background flag is set; a null
    // picture leaves the sheet's default fill. (Cells that show host images
    // ask a host of the view's own: spreadsheet/paint/ssCellImagesHost.h.)
    virtual void OnGetBackground(TssSheet*, QImage& /*picture*/, TRect& /*source*/) {}
};
