#include "qst/core/io/QstLoading.h"

#include "common/lang/LanguageManager.h"
#include "common/settings/LogWriter.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/storage/ssCellStorage.h"

#include <optional>
#include <utility>

namespace {

// A radio group shows the items of its cell's fixed list; a file that gives
// the cell another kind of list, or none, leaves it without choices. That is
// told once, when the document is loaded (the first such cell, in sheet,
// row and column order, and how many there are), not each time the cell is
// drawn or asked for its items.
void LogRadioGroupsWithoutItems(TssQstWorkbook& workbook)
{
    int count = 0;
    QString first;
    for (int index = 0; index < workbook.GetSheetCount(); ++index) {
        TQstSheet* sheet = workbook.QstSheet(index);
        if (!sheet)
            continue;
        std::optional<std::pair<int, int>> firstHere; // row, column
        TssCustomCellInfoStorage& infos = sheet->Cells().CellInfos();
        infos.BeginIterate();
        TssPoint p;
        TssCustomCellInfo* info = nullptr;
        while (infos.HasNext(p, info)) {
            const auto* cell = QstCellInfoOf(info);
            if (!cell || !dynamic_cast<const TQstComponentRadiogroup*>(cell->Component()))
                continue;
            const TssDataSource* source = TssCell(sheet, p.GetCol(), p.GetRow()).GetDataSource();
            if (source && source->Kind() == TssDataSourceKind::FixedList)
                continue;
            ++count;
            const std::pair<int, int> at(p.GetRow(), p.GetCol());
            if (!firstHere || at < *firstHere)
                firstHere = at;
        }
        infos.EndIterate();
        if (firstHere && first.isEmpty())
            first = sheet->Name() + QLatin1Char('!') + TssCell(sheet, firstHere->second, firstHere->first).GetRefText();
    }
    if (count == 0)
        return;
    workbook.Log(llError, QStringLiteral("Radio group without a fixed list of items at %s (%d cell(s) in all): it offers "
                                         "no choice"),
                 first, count);
}

// The first calculation of a document whose formulas' texts passed its
// budget is told once: the first cell that met it. Its formula, and any
// other that would pass it, holds an error value.
void LogComputedTextOverBudget(TssQstWorkbook& workbook)
{
    const TssWorkbook::TTextOverflow& overflow = workbook.ComputedTextOverflow();
    if (!overflow.Met)
        return;
    workbook.Log(llWarn, LangTextFmt(QstText::ComputedTextOverBudget, overflow.Sheet,
                                     CellRefToStr(overflow.Col, overflow.Row, false, false),
                                     qint64(TQstReader::MaxDocumentTextLength)));
}

} // namespace

TQstLoading::TQstLoading(TQuestionnaire& questionnaire, std::int64_t budget)
    : m_questionnaire(questionnaire), m_budget(budget)
{
    m_clock.start();
    m_questionnaire.Workbook().Lock();
}

TssFnctLanguage TQstLoading::Begin()
{
    m_questionnaire.Clear();
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    const TssFnctLanguage source = workbook.GetFormulaLanguage();
    workbook.SetFormulaLanguage(flEN);
    workbook.BeginLoading();
    return source;
}

void TQstLoading::Finish()
{
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    LogRadioGroupsWithoutItems(workbook);
    workbook.Log(llTime, QStringLiteral("Loading took %1.2f ms."), double(m_clock.nsecsElapsed()) / 1e6);
    workbook.Unlock(TssRecalcMode::Full);
    LogComputedTextOverBudget(workbook);
}
