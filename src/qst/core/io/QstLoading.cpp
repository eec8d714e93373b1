#include "qst/core/io/QstLoading.h"

#include "common/settings/LogWriter.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"

TQstLoading::TQstLoading(TQuestionnaire& questionnaire) : m_questionnaire(questionnaire)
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
    workbook.Log(llTime, QStringLiteral("Loading took %1.2f ms."), double(m_clock.nsecsElapsed()) / 1e6);
    workbook.Unlock(TssRecalcMode::Full);
}
