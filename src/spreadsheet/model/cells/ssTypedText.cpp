#include "spreadsheet/model/cells/ssTypedText.h"

#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"

namespace {

[[noreturn]] void Unavailable(const char* what)
{
    throw ETypedTextUnavailable(QStringLiteral("Typed text cannot become a %1 yet: the %2 is not available")
                                    .arg(QLatin1String(what),
                                         QLatin1String(what[0] == 'v' ? "value manager" : "formula compiler")));
}

} // namespace

TssValue* ParseTypedValue(const QString&, const TFormatSettings&, bool, TssFnctLanguage) { Unavailable("value"); }

TssFormula* CompileTypedFormula(const TssCell& cell, const QString& text, const TFormatSettings& settings,
                                TssFnctLanguage language)
{
    TssFormula* formula = TssFormula::Create(cell.GetWorkbook(), &cell);
    try {
        formula->Parse(text, settings, language);
    } catch (...) {
        delete formula;
        throw;
    }
    return formula;
}
