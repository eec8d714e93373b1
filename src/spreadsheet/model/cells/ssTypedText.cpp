#include "spreadsheet/model/cells/ssTypedText.h"

namespace {

[[noreturn]] void Unavailable(const char* what)
{
    throw ETypedTextUnavailable(QStringLiteral("Typed text cannot become a %1 yet: the %2 is not available")
                                    .arg(QLatin1String(what),
                                         QLatin1String(what[0] == 'v' ? "value manager" : "formula compiler")));
}

} // namespace

TssValue* ParseTypedValue(const QString&, const TFormatSettings&, bool, TssFnctLanguage) { Unavailable("value"); }

TssFormula* CompileTypedFormula(const TssCell&, const QString&, const TFormatSettings&, TssFnctLanguage)
{
    Unavailable("formula");
}
