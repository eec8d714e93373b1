#pragma once
// The questionnaire's workbook and the host that answers the workbook's
// questions for it: the editor of a plain cell per mode, the sheet class,
// picture clicks, the log, input cells and progress.

#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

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

class TQstWorkbookHost : public IssWorkbookHost {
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

private:
    TQuestionnaire& m_questionnaire;
};
