/*
 * Binds a spreadsheet workbook to a questionnaire. The host answers the workbook's callbacks from
 * the questionnaire they share, so its current mode decides whether cells are edited as text,
 * whether Tab goes to input cells and whether picture buttons may send, import or export. Sheets
 * made through the host carry the same questionnaire, and the workbook's own methods look them up
 * as questionnaire sheets.
 */
#include "qst/core/document/QstWorkbook.h"

#include "common/progress/ProgressBarManager.h"
#include "common/settings/ApplicationModule.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/Questionnaire.h"

TssQstWorkbook::TssQstWorkbook(TQuestionnaire& questionnaire, TssFnctLanguage language, IssWorkbookHost* host,
                               IssSheetViewFactory* shown)
    : TssWorkbook(language, host, shown), m_questionnaire(questionnaire)
{
}

TssEditorKind TQstWorkbookHost::GetDefaultEditorKind(TssWorkbook&)
{
    return m_questionnaire.Mode() == TQuestionnaire::Design ? TssEditorKind::Text : TssEditorKind::NotEditable;
}

bool TQstWorkbookHost::DrawingClicked(TssWorkbook& workbook, ISheetDrawing& drawing)
{
    // The base handler goes first, and a false from it ends the click before any picture action
    // runs.
    if (!IssWorkbookHost::DrawingClicked(workbook, drawing))
        return false;
    const auto* picture = dynamic_cast<TQstPicture*>(&drawing);
    if (!picture)
        return false;
    const bool answer = m_questionnaire.Mode() == TQuestionnaire::Answer;
    // Send, import and export run only in Answer mode; paging works in every mode. The action is
    // tested because calling an empty std::function throws.
    const auto invoke = [answer](const std::function<void()>& action) {
        if (answer && action)
            action();
    };
    switch (picture->Action) {
    // From the active sheet to the next or previous visible one.
    case TQstImageAction::NextPage: workbook.ActivateSheet(workbook.AdjacentVisibleSheet(nullptr, 1)); break;
    case TQstImageAction::PreviousPage: workbook.ActivateSheet(workbook.AdjacentVisibleSheet(nullptr, -1)); break;
    case TQstImageAction::Send: invoke(m_questionnaire.SendAction); break;
    case TQstImageAction::Import: invoke(m_questionnaire.ImportAction); break;
    case TQstImageAction::Export: invoke(m_questionnaire.ExportAction); break;
    case TQstImageAction::None: break;
    }
    // False is returned even after an action has run, so the result doesn't tell the caller
    // whether one did.
    return false;
}

TQstSheet* TssQstWorkbook::QstSheet(int index) const
{
    // With three sheets, 0 to 2 reach GetSheet, while -1 and 3 give nullptr.
    return index >= 0 && index < GetSheetCount() ? QstSheetOf(GetSheet(index)) : nullptr;
}

TQstSheet* TssQstWorkbook::ActiveQstSheet() const { return QstSheetOf(GetActiveSheet()); }

TQstSheet* TssQstWorkbook::FindQstSheet(const QString& name) const { return QstSheetOf(FindSheet(name)); }

TQstSheet* TssQstWorkbook::AddQstSheet(const QString& name, int index) { return QstSheetOf(AddSheet(name, index)); }

TssSheet* TQstWorkbookHost::CreateSheet(TssWorkbook& workbook) { return new TQstSheet(&workbook, m_questionnaire); }

void TQstWorkbookHost::WriteLog(int level, const QString& text)
{
    // The cast keeps only the low eight bits: level 256 would be logged as 0.
    ApplicationLog(static_cast<unsigned char>(level), text);
}

bool TQstWorkbookHost::TabMovesToInputCells() { return m_questionnaire.Mode() == TQuestionnaire::Answer; }

bool TQstWorkbookHost::IsInputCell(TssSheet* sheet, const TssPoint& cell)
{
    const int col = cell.GetCol(), row = cell.GetRow();
    const TQstSheet* qst = QstSheetOf(sheet);
    const TQstComponentDefinition* component = qst ? qst->GetCellComponent(col, row) : nullptr;
    // A null component stops the test here, so sheet is not dereferenced when no questionnaire
    // sheet was found.
    return component && !component->IsControl() && !sheet->IsConditionallyLocked(col, row);
}

void TQstWorkbookHost::OnProgressStart(TssWorkbook&, int formulaCount)
{
    m_questionnaire.Progress().WorkbookStartSubSteps(nullptr, formulaCount);
}

void TQstWorkbookHost::OnProgressStep(TssWorkbook&) { m_questionnaire.Progress().WorkbookSubStep(nullptr); }
