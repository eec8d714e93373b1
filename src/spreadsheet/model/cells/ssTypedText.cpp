/*
 * Turns typed text into a value or a formula by passing it to the value manager or the formula
 * compiler.
 */
#include "spreadsheet/model/cells/ssTypedText.h"

#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssCell.h"

TssValuePtr ParseTypedValue(const QString& text, const TFormatSettings& settings, bool forceText,
                            TssFnctLanguage language)
{
    return TssValueManager::ParseTextWithSettings(text, settings, forceText, language);
}

TssFormula* CompileTypedFormula(const TssCell& cell, const QString& text, const TFormatSettings& settings,
                                TssFnctLanguage language)
{
    TssFormula* formula = TssFormula::Create(cell.GetWorkbook(), &cell);
    // The formula is a plain pointer until it is returned, so an exception from Parse must free it
    // here before it travels on. After the return the caller owns it.
    try {
        formula->Parse(text, settings, language);
    } catch (...) {
        delete formula;
        throw;
    }
    return formula;
}
