#pragma once
// The questionnaire's workbook and the host that answers the workbook's
// questions for it: the editor of a plain cell per mode, the sheet class,
// picture clicks, the log, input cells and progress.

#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/paint/ssCellImagesHost.h"

class QColor;
class QFont;
class QPainter;
class TQuestionnaire;

class TssQstWorkbook : public TssWorkbook {
public:
    TssQstWorkbook(TQuestionnaire& questionnaire, TssFnctLanguage language, IssWorkbookHost* host,
                   IssSheetViewFactory* shown);
    QString ClassName() const override { return QStringLiteral("TssQstWorkbook"); }
    TQuestionnaire& Questionnaire() const { return m_questionnaire; }

private:
    TQuestionnaire& m_questionnaire;
};

class TQstWorkbookHost : public IssWorkbookHost, public IssCellImagesHost {
public:
    explicit TQstWorkbookHost(TQuestionnaire& questionnaire) : m_questionnaire(questionnaire) {}

    // Plain cells are typed into in design mode only.
    TssEditorKind GetDefaultEditorKind(TssWorkbook&) override;
    // Performs a picture's action; never consumes the click.
    bool DrawingClicked(TssWorkbook& workbook, ISheetDrawing& drawing) override;
    TssSheet* CreateSheet(TssWorkbook& workbook) override;
    void WriteLog(int level, const QString& text) override;
    bool TabMovesToInputCells() override;
    // A cell of a component that is no control and not locked by a condition.
    bool IsInputCell(TssSheet* sheet, int col, int row) override;
    void OnProgressStart(TssWorkbook&, int formulaCount) override;
    void OnProgressStep(TssWorkbook&) override;

    // What component cells show and accept in the view, and what the
    // system's worksheet functions ask (QstHostHooks.cpp). Every input goes
    // through the component, then the pattern's key, then the undo record.
    void OnGetCellMark(TssSheet* sheet, int col, bool& mark, int row) override;
    void OnGetButtonText(TssSheet* sheet, int col, int& columnCount, int& itemCount, int row) override;
    void OnGetListItems(TssSheet* sheet, int col, int& selected, QString& extra, QStringList& captions,
                        int row) override;
    void OnGetInfoBrick(TssSheet* sheet, int col, int& position, int& maximum, int& minimum, bool& vertical,
                        int row) override;
    void OnGetCheckText(TssSheet* sheet, int col, bool& checked, QString& caption, int row) override;
    void OnValidateEdit(TssSheet* sheet, QString& text, bool& accepted) override;
    void OnListItemSelect(TssSheet* sheet, int col, bool& accepted, int& index, int row) override;
    void OnCheckToggle(TssSheet* sheet, int col, bool& accepted, bool& state, int row) override;
    void OnNumberChange(TssSheet* sheet, int col, bool& accepted, bool dragging, double& value, int part,
                        int row) override;
    void OnGetCellHint(TssSheet* sheet, int col, QString& hint, int row) override;
    void OnGetToolEnabled(TssSheet* sheet, bool& enabled) override;
    void OnGetAltToolEnabled(TssSheet* sheet, bool& enabled) override;
    // Off in a viewer: the view then hears nothing of the two tool buttons.
    bool ToolButtonHooks = true;
    void OnCellClick(TssSheet* sheet, int col, bool& handled, int row) override;
    void OnFormulaError(TssSheet* sheet, int col, const QString& text, int row) override;
    void OnInputDone(TssWorkbook&) override;
    void OnResolveNamedList(TssSheet* sheet, const QString& listName, TSheetDependency& range) override;
    void OnGetAxis(TssSheet* sheet, int groupOffset, bool& found, bool wantValue, int itemOffset, QString& axisValue,
                   QString& axisName) override;
    void OnGetAxisSheetName(TssSheet* sheet, const QString& groupName, bool& found, int occurrence,
                            const QString& axisValue, QString& sheetName) override;
    void OnGetAttachmentSize(TssSheet* sheet, const TssPoint& cell, int64_t& size) override;
    void OnGetCellHashInfo(TssSheet* sheet, const TssPoint& cell, QByteArray& stream) override;
    // In answer mode the Delete key empties only input cells, each by its component's rules.
    bool OnDeleteCells(TssSheet* sheet) override;

protected:
    TQuestionnaire& Questionnaire() const { return m_questionnaire; }

public:
    // The main window hears of a selection (0x401, with the view's flag), an
    // editor shown (0x402) and a stored input (0x403).
    void OnActiveSheetChanged(TssSheet* sheet, bool flag) override;
    void OnBeforeEdit(TssSheet* sheet, int col, int row) override;

    // Attachment cells: their buttons, picture or name and file icon (QstAttachmentImages.cpp).
    void OnGetImages(TssSheet* sheet, double zoom, std::vector<TRect>& images, const TRect& cell, int row,
                     int col) override;
    void OnDrawImages(TssSheet* sheet, TssCanvasWrapper& canvas, const TssTextParameters& params,
                      const std::vector<TRect>& images, const TRect& rect, int row, int col) override;
    // An attachment cell printed into `cell` (report units, drawn as at zoom
    // 100): its button in design mode; in answer mode its picture, or its
    // file's name in `font` under the file icon. False for any other cell.
    bool PrintImages(TssSheet* sheet, QPainter& painter, const TRect& cell, const QFont& font, const QColor& textColor,
                     int row, int col) const;

private:
    std::vector<TRect> AttachmentLayout(TssSheet* sheet, double zoom, const TRect& cell, int row, int col,
                                        const QFont& font) const;

    TQuestionnaire& m_questionnaire;
};
