#include "FormulaCaseEvaluator.h"

#include "common/base/HxException.h"
#include "common/text/LocaleFormats.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <exception>
#include <optional>

namespace {

// The first function the compiler did not find in the repository, as written;
// empty when every call resolved.
QString FirstUnknownFunction(const TssFormula& formula)
{
    for (int p = 0; p < formula.CodeCount(); ++p) {
        const TssCodeWord word = formula.Word(p);
        if (CodeOpcode(word) == ocUnknownFunction) return formula.Strings().at(size_t(CodeOperand(word))).toUpper();
    }
    return {};
}

} // namespace

TFormulaCaseEvaluator::TFormulaCaseEvaluator() { InstallCalculationEngine(); }

TFormulaCaseEvaluator::~TFormulaCaseEvaluator()
{
    // Freeing the sheets must not look formulas up in an index already gone.
    if (m_workbook) m_workbook->SetDependencyManager(nullptr);
}

void TFormulaCaseEvaluator::Load(const TCaseFile& file)
{
    if (m_workbook) m_workbook->SetDependencyManager(nullptr);
    m_results.clear();
    m_workbook = std::make_unique<TssWorkbook>(flEN);
    // The spreadsheets read texts as dates in en-US; so does the workbook, whatever the machine's locale.
    TFormatSettings usSettings;
    GetUSFormatSettings(usSettings);
    m_workbook->SetFormatSettings(usSettings);
    m_dependencies = std::make_shared<TssDependencyManager>(m_workbook.get());
    m_workbook->SetDependencyManager(m_dependencies);
    m_sheet = m_workbook->AddSheet(QStringLiteral("Cases"));
    m_loaded = &file;
    for (const auto& [at, literal] : file.Cells()) {
        if (literal.Type == TCaseLiteral::Kind::Empty) continue;
        TssValuePtr value = CaseLiteralValue(literal);
        // The case file counts from 0, the sheet from 1.
        if (value) m_sheet->Cells().Values().SetValue(at.second + 1, at.first + 1, std::move(value));
    }
    // Every case is typed before any is read: a case may read the cells of
    // others (a chain of formulas inside its own table), as the other
    // spreadsheets see the whole sheet at once.
    for (const TCase& c : file.Cases())
        if (std::optional<TCaseResult> failed = Type(c)) m_results[c.Line] = *failed;
    for (const TCase& c : file.Cases())
        if (!m_results.count(c.Line)) m_results[c.Line] = Read(c);
}

namespace {

template <typename Step>
std::optional<TCaseResult> Raised(Step&& step)
{
    try {
        return step();
    } catch (const Exception& e) {
        return TCaseResult::FromError(QStringLiteral("raised: ") + e.Message());
    } catch (const std::exception& e) {
        return TCaseResult::FromError(QStringLiteral("raised: ") + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

// Each case is typed in its cell as a user would, which computes it and the
// cases reading it. A call the compiler could not resolve is a function no
// family registers yet. Nothing when the case is typed and waits to be read.
std::optional<TCaseResult> TFormulaCaseEvaluator::Type(const TCase& c)
{
    return Raised([&]() -> std::optional<TCaseResult> {
        // A cycle shows as #CIRCLE! in the value, as it does for an error
        // value #CIRCLE! merely passed on, so the flag adds nothing here.
        bool circular = false;
        m_sheet->SetInput(CaseColumn + 1, c.Index, u'=' + c.Formula, circular);
        if (const TssFormula* formula = m_sheet->Cells().Formulas().GetFormula(CaseColumn + 1, c.Index)) {
            const QString missing = FirstUnknownFunction(*formula);
            if (!missing.isEmpty()) return TCaseResult::Unsupported(missing + QStringLiteral(" is not built yet"));
        }
        return std::nullopt;
    });
}

TCaseResult TFormulaCaseEvaluator::Read(const TCase& c)
{
    return *Raised([&]() -> std::optional<TCaseResult> {
        // The case file counts from 0, the sheet from 1.
        const TssValue* value = m_sheet->GetCalculatedValue(CaseColumn + 1, c.Index);
        if (!value) return TCaseResult::Unsupported(QStringLiteral("no value"));
        return CaseResultOf(*value);
    });
}

bool TFormulaCaseEvaluator::WriteXlsx(const TCaseFile& file, const QString& path, int sentinelCol, int sentinelRow,
                                      const QString& sentinelFormula, QString& error)
{
    if (m_loaded != &file) Load(file);
    bool circular = false;
    m_sheet->SetInput(sentinelCol, sentinelRow, sentinelFormula, circular);
    TssXLSXWriter writer(m_workbook.get(), false);
    return writer.SaveToFile(path, nullptr, error);
}

TCaseResult TFormulaCaseEvaluator::Evaluate(const TCase& c, const TCaseFile& file)
{
    if (m_loaded != &file) Load(file);
    const auto it = m_results.find(c.Line);
    return it == m_results.end() ? TCaseResult::Unsupported(QStringLiteral("unknown case")) : it->second;
}
