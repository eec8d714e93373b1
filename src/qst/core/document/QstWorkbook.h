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
class TQstSheet;
class TQuestionnaire;

class TssQstWorkbook : public TssWorkbook {
public:
    TssQstWorkbook(TQuestionnaire& questionnaire, TssFnctLanguage language, IssWorkbookHost* host,
                   IssSheetViewFactory* shown);
    QString ClassName() const override { return QStringLiteral("TssQstWorkbook"); }
    TQuestionnaire& Questionnaire() const { return m_questionnaire; }
    // Its sheets as the questionnaire's (its host makes every one), so that
    // no caller casts: null out of range or for a name not found.
    TQstSheet* QstSheet(int index) const;
    TQstSheet* ActiveQstSheet() const;
    TQstSheet* FindQstSheet(const QString& name) const;
    TQstSheet* AddQstSheet(const QString& name, int index = -1);

private:
    TQuestionnaire& m_questionnaire;
};

class TQstWorkbookHost : public IssWorkbookHost,
                         public IssCellContentHost,
                         public IssCellInputHost,
                         public IssHostFunctions,
                         public IssWorkbookEvents,
                         public IssCellImagesHost {
public:
    explicit TQstWorkbookHost(TQuestionnaire& questionnaire) : m_questionnaire(questionnaire) {}

    IssCellContentHost* CellContent() override { return this; }
    IssCellInputHost* CellInput() override { return this; }
    IssHostFunctions* Functions() override { return this; }
    IssWorkbookEvents* Events() override { return this; }
    IssCellImagesHost* ImageCells() override { return this; }

    // Plain cells are typed into in design mode only.
    TssEditorKind GetDefaultEditorKind(TssWorkbook&) override;
    // Performs a picture's action; never consumes the click.
    bool DrawingClicked(TssWorkbook& workbook, ISheetDrawing& drawing) override;
    TssSheet* CreateSheet(TssWorkbook& workbook) override;
    void WriteLog(int level, const QString& text) override;
    bool TabMovesToInputCells() override;
    // A cell of a component that is no control and not locked by a condition.
    bool IsInputCell(TssSheet* sheet, const TssPoint& cell) override;
    void OnProgressStart(TssWorkbook&, int formulaCount) override;
    void OnProgressStep(TssWorkbook&) override;

    // What component cells show and accept in the view, and what the
    // system's worksheet functions ask (QstHostHooks.cpp). Every input goes
    // through the component, then the pattern's key, then the undo record.
    bool CellMark(TssSheet* sheet, const TssPoint& cell) override;
    std::optional<TssButtonText> ButtonText(TssSheet* sheet, const TssPoint& cell) override;
    std::optional<TssListItems> ListItems(TssSheet* sheet, const TssPoint& cell) override;
    std::optional<TssScrollValues> ScrollValues(TssSheet* sheet, const TssPoint& cell) override;
    std::optional<TssCheckText> CheckText(TssSheet* sheet, const TssPoint& cell) override;
    TssVerdict<QString> ValidateEdit(TssSheet* sheet, const QString& text) override;
    TssVerdict<int> ListItemSelect(TssSheet* sheet, const TssPoint& cell, int index) override;
    TssVerdict<bool> CheckToggle(TssSheet* sheet, const TssPoint& cell, bool state) override;
    TssVerdict<double> NumberChange(TssSheet* sheet, const TssPoint& cell, double value, bool dragging,
                                    int part) override;
    QString CellHint(TssSheet*, const TssPoint&) override { return QString(); }
    bool ToolEnabled(TssSheet* sheet) override;
    bool AltToolEnabled(TssSheet* sheet) override;
    // Off in a viewer: the view then hears nothing of the two tool buttons.
    bool ToolButtonHooks = true;
    bool CellClick(TssSheet* sheet, const TssPoint& cell) override;
    void FormulaError(TssSheet* sheet, const TssPoint& cell, const QString& text) override;
    void OnInputDone(TssWorkbook&) override;
    TSheetDependency NamedList(TssSheet* sheet, const QString& listName) override;
    std::optional<TssAxisItem> Axis(TssSheet* sheet, int groupOffset, bool wantValue, int itemOffset) override;
    std::optional<QString> AxisSheetName(TssSheet* sheet, const QString& groupName, int occurrence,
                                         const QString& axisValue) override;
    int64_t AttachmentSize(TssSheet* sheet, const TssPoint& cell) override;
    QByteArray CellHashInfo(TssSheet* sheet, const TssPoint& cell, QByteArray stream) override;
    // In answer mode the Delete key empties only input cells, each by its component's rules.
    bool DeleteCells(TssSheet* sheet) override;
    // In answer mode the paste key puts the clipboard's text into input
    // cells, each by its component's rules, as one undo entry "Paste".
    bool Paste(TssSheet* sheet, const TssPoint& cell) override;

protected:
    TQuestionnaire& Questionnaire() const { return m_questionnaire; }

public:
    // The main window hears of a selection (0x401, with the view's flag), an
    // editor shown (0x402) and a stored input (0x403).
    void OnActiveSheetChanged(TssSheet* sheet, bool flag) override;
    void BeforeEdit(TssSheet* sheet, const TssPoint& cell) override;

    // Attachment cells: their buttons, picture or name and file icon (QstAttachmentImages.cpp).
    std::vector<TRect> CellImages(TssSheet* sheet, const TssPoint& cell, double zoom, const TRect& rect,
                                  const QFont& font) override;
    void DrawCellImages(TssSheet* sheet, const TssPoint& cell, TssCanvasWrapper& canvas,
                        const TssTextParameters& params, const std::vector<TRect>& images, const TRect& rect) override;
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
