#include "FormulaCaseEvaluator.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/functions/ssFunctionRepository.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <exception>

namespace {

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

} // namespace

TFormulaCaseEvaluator::TFormulaCaseEvaluator() { InstallCalculationEngine(); }

TFormulaCaseEvaluator::~TFormulaCaseEvaluator()
{
    // Freeing the sheets must not look formulas up in an index already gone.
    if (m_workbook) m_workbook->SetDependencyManager(nullptr);
}

QStringList TFormulaCaseEvaluator::CalledFunctions(const QString& formula)
{
    QStringList names;
    int i = 0;
    const int n = formula.size();
    while (i < n) {
        const QChar c = formula[i];
        if (c == u'"') { // a text, with "" for a quote inside
            for (++i; i < n; ++i) {
                if (formula[i] != u'"') continue;
                if (i + 1 < n && formula[i + 1] == u'"') { ++i; continue; }
                break;
            }
            ++i;
            continue;
        }
        if (c == u'\'') { // a quoted sheet name
            for (++i; i < n && formula[i] != u'\''; ++i) {}
            ++i;
            continue;
        }
        if (!IsNameStart(c)) { ++i; continue; }
        const int start = i;
        while (i < n && IsNamePart(formula[i])) ++i;
        int j = i;
        while (j < n && formula[j] == u' ') ++j;
        if (j < n && formula[j] == u'(') names << formula.mid(start, i - start).toUpper();
    }
    return names;
}

void TFormulaCaseEvaluator::Load(const TCaseFile& file)
{
    if (m_workbook) m_workbook->SetDependencyManager(nullptr);
    m_results.clear();
    m_workbook = std::make_unique<TssWorkbook>(flEN);
    m_dependencies = std::make_shared<TssDependencyManager>(m_workbook.get());
    m_workbook->SetDependencyManager(m_dependencies);
    m_sheet = m_workbook->AddSheet(QStringLiteral("Cases"));
    m_loaded = &file;
    for (const auto& [at, literal] : file.Cells()) {
        if (literal.Type == TCaseLiteral::Kind::Empty) continue;
        ValuePtr value = CaseLiteralValue(literal);
        // The case file counts from 0, the sheet from 1.
        if (value) m_sheet->Cells().Values().SetValue(at.second + 1, at.first + 1, value.release());
    }
    const TssFunctionRepository& repository = GetFunctionRepository();
    for (const TCase& c : file.Cases()) {
        QString missing;
        for (const QString& name : CalledFunctions(c.Formula))
            if (!repository.Find(name, flEN)) {
                missing = name;
                break;
            }
        if (!missing.isEmpty()) {
            m_results[c.Line] = TCaseResult::Unsupported(missing + QStringLiteral(" is not built yet"));
            continue;
        }
        m_results[c.Line] = Compute(c);
    }
}

// Each case is typed in its cell as a user would, which computes it; cases
// only read the data block, so the order does not matter.
TCaseResult TFormulaCaseEvaluator::Compute(const TCase& c)
{
    try {
        // A cycle shows as #CIRCLE! in the value, as it does for an error
        // value #CIRCLE! merely passed on, so the flag adds nothing here.
        bool circular = false;
        m_sheet->SetInput(CaseColumn + 1, c.Index, u'=' + c.Formula, circular);
        const TssValue* value = m_sheet->GetCalculatedValue(CaseColumn + 1, c.Index);
        if (!value) return TCaseResult::Unsupported(QStringLiteral("no value"));
        return CaseResultOf(*value);
    } catch (const Exception& e) {
        return TCaseResult::FromError(QStringLiteral("raised: ") + e.Message());
    } catch (const std::exception& e) {
        return TCaseResult::FromError(QStringLiteral("raised: ") + QString::fromLocal8Bit(e.what()));
    }
}

TCaseResult TFormulaCaseEvaluator::Evaluate(const TCase& c, const TCaseFile& file)
{
    if (m_loaded != &file) Load(file);
    const auto it = m_results.find(c.Line);
    return it == m_results.end() ? TCaseResult::Unsupported(QStringLiteral("unknown case")) : it->second;
}
