#pragma once
// What every reader of a questionnaire file does around its reading: the
// workbook locked from the start, so that nothing is calculated while parts
// arrive; the questionnaire emptied and the workbook loading with formulas
// read in English; at the end the time it took logged and every formula
// calculated at once. The load holds the document's budget, which its
// readers charge as they count what they read.

#include "qst/core/io/QstDocumentBudget.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"

#include <QElapsedTimer>

class TQuestionnaire;

class TQstLoading {
public:
    // Starts the clock and locks the workbook.
    explicit TQstLoading(TQuestionnaire& questionnaire,
                         std::int64_t budget = TQstDocumentBudget::DefaultCapacity);
    TQstLoading(const TQstLoading&) = delete;
    TQstLoading& operator=(const TQstLoading&) = delete;

    // Empties the questionnaire and begins loading; answers the formula
    // language to restore when done. Throws what emptying throws.
    TssFnctLanguage Begin();
    // Logs the radio groups left without items, if any, and the time taken,
    // and unlocks the workbook, calculating every formula.
    void Finish();
    // What the document being loaded may hold, and has been charged.
    TQstDocumentBudget& Budget() { return m_budget; }

private:
    TQuestionnaire& m_questionnaire;
    QElapsedTimer m_clock;
    TQstDocumentBudget m_budget;
};
