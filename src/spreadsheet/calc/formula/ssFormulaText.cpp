// Printing a formula's word code back to text, in any formula language.

#include "spreadsheet/calc/formula/ssFormula.h"

#include "common/base/FloatText.h"
#include "spreadsheet/calc/functions/ssFunctionRepository.h"
#include "spreadsheet/model/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

namespace {

const char* const kModule = "Spreadsheet\\UssFormula";

QString QuotedLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

const char* BinaryText(TssOpcode opcode)
{
    switch (opcode) {
    case ocAdd: return "+";
    case ocSubtract: return "-";
    case ocMultiply: return "*";
    case ocDivide: return "/";
    case ocPower: return "^";
    case ocConcat: return "&";
    case ocEqual: return "=";
    case ocLess: return "<";
    case ocGreater: return ">";
    case ocNotEqual: return "<>";
    case ocGreaterEqual: return ">=";
    case ocLessEqual: return "<=";
    case ocRange: return ":";
    default: return nullptr;
    }
}

// Walks the code with a stack of texts; false when the code does not
// leave exactly one text (or a call finds too few arguments).
class TFormulaPrinter {
public:
    TFormulaPrinter(const TssFormula& formula, const TFormatSettings& settings, TssFnctLanguage language,
                    const TssSheetRenames* renames, const TssSheet* offsetSheet, int rowOffset, int colOffset)
        : m_formula(formula), m_settings(settings), m_language(language), m_renames(renames),
          m_offsetSheet(offsetSheet), m_rowOffset(rowOffset), m_colOffset(colOffset)
    {
        if (offsetSheet)
            m_offsetSheetName = offsetSheet->Name();
    }

    // A call that found too few texts: the result is "=#SYNTAX!" even without equals.
    bool CallFailed = false;

    bool Run(QString& text)
    {
        for (const TssCodeWord word : m_formula.Code()) {
            if (!Step(CodeOpcode(word), CodeOperand(word)))
                return false;
        }
        if (m_stack.size() != 1)
            return false;
        text = m_stack.front();
        return true;
    }

private:
    bool Step(TssOpcode opcode, int operand);
    bool Call(int count);
    QString PoolString(int index) const;
    QString FunctionText(int id) const;
    QString ReferenceText(int index) const;

    QString Pop()
    {
        QString text = std::move(m_stack.back());
        m_stack.pop_back();
        return text;
    }

    const TssFormula& m_formula;
    const TFormatSettings& m_settings;
    TssFnctLanguage m_language;
    const TssSheetRenames* m_renames;
    const TssSheet* m_offsetSheet;
    QString m_offsetSheetName;
    int m_rowOffset;
    int m_colOffset;
    std::vector<QString> m_stack;
};

QString TFormulaPrinter::PoolString(int index) const
{
    HX_ASSERT(index < int(m_formula.Strings().size()), kModule, __LINE__);
    return m_formula.Strings()[size_t(index)];
}

QString TFormulaPrinter::FunctionText(int id) const
{
    const TssFunction* function = GetFunctionRepository().GetById(id);
    if (!function)
        return GetErrorName(errName, m_language);
    if (function->IsPrefixed() && m_formula.Workbook()->IsExporting())
        return QStringLiteral("_xlfn.") + function->GetName(m_language);
    return function->GetName(m_language);
}

QString TFormulaPrinter::ReferenceText(int index) const
{
    HX_ASSERT(index < int(m_formula.SheetRefs().size()), kModule, __LINE__);
    TSheetDependency ref = m_formula.SheetRefs()[size_t(index)];
    if (m_rowOffset != 0 || m_colOffset != 0)
        ref = OffsetSheetDependency(ref, m_offsetSheet ? &m_offsetSheetName : nullptr, m_colOffset, m_rowOffset);
    if (!ref.IsValid())
        return GetErrorName(errRef, m_language);
    QString sheetName = ref.SheetName;
    QString renamed;
    if (m_renames && !sheetName.isEmpty() && m_renames->TryGetValue(sheetName, renamed))
        sheetName = renamed;
    if (ref.IsCellReference())
        return SheetPointRefToStr(sheetName, ref.Range.TopLeft, ref.Flags.Col1, ref.Flags.Row1);
    return SheetRangeRefToStr(sheetName, ref.Range, ref.Flags);
}

bool TFormulaPrinter::Call(int count)
{
    if (int(m_stack.size()) < count + 1) {
        CallFailed = true;
        return false;
    }
    QStringList arguments;
    for (size_t i = m_stack.size() - size_t(count); i < m_stack.size(); ++i)
        arguments.append(m_stack[i]);
    m_stack.resize(m_stack.size() - size_t(count));
    m_stack.back() += u'(' + arguments.join(m_settings.ListSeparator) + u')';
    return true;
}

bool TFormulaPrinter::Step(TssOpcode opcode, int operand)
{
    switch (opcode) {
    case ocString: m_stack.push_back(QuotedLiteral(PoolString(operand))); return true;
    case ocChar: m_stack.push_back(QuotedLiteral(QString(QChar(char16_t(operand))))); return true;
    case ocEmptyString: m_stack.push_back(QStringLiteral("\"\"")); return true;
    case ocNumber:
        HX_ASSERT(operand < int(m_formula.Numbers().size()), kModule, __LINE__);
        m_stack.push_back(FloatToStrGeneral(m_formula.Numbers()[size_t(operand)], m_settings.DecimalSeparator));
        return true;
    case ocSmallInt: m_stack.push_back(QString::number(operand)); return true;
    case ocBoolean: m_stack.push_back(GetBooleanName(operand != 0, m_language)); return true;
    case ocError: m_stack.push_back(GetErrorName(operand, m_language)); return true;
    case ocMissingArg: m_stack.push_back(QString()); return true;
    case ocFunction: m_stack.push_back(FunctionText(operand)); return true;
    case ocUnknownFunction:
    case ocName: m_stack.push_back(PoolString(operand)); return true;
    case ocCellRef:
    case ocRangeRef: m_stack.push_back(ReferenceText(operand)); return true;
    case ocCall: return Call(operand);
    default: break;
    }
    if (m_stack.empty())
        return false;
    switch (opcode) {
    case ocNegate: m_stack.back().prepend(u'-'); return true;
    case ocUnaryPlus: m_stack.back().prepend(u'+'); return true;
    case ocPercent: m_stack.back().append(u'%'); return true;
    case ocParentheses: m_stack.back() = u'(' + m_stack.back() + u')'; return true;
    default: break;
    }
    if (m_stack.size() < 2)
        return false;
    const QString right = Pop();
    if (opcode == ocUnion) {
        m_stack.back() += m_settings.ListSeparator + right;
        return true;
    }
    const char* text = BinaryText(opcode);
    HX_ASSERT(text != nullptr, kModule, __LINE__);
    m_stack.back() += QLatin1String(text) + right;
    return true;
}

} // namespace

QString TssFormula::ToText(const TFormatSettings& settings, TssFnctLanguage language, const TssSheetRenames* renames,
                           const TssSheet* offsetSheet, int rowOffset, int colOffset, bool withEquals) const
{
    const QString syntax = GetErrorName(errSyntax, language);
    const QString equals = withEquals ? QStringLiteral("=") : QString();
    if (!m_compiled)
        return equals + syntax;
    TFormulaPrinter printer(*this, settings, language, renames, offsetSheet, rowOffset, colOffset);
    QString text;
    if (!printer.Run(text))
        return (printer.CallFailed ? QStringLiteral("=") : equals) + syntax;
    return equals + text;
}
