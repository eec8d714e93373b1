/*
 * Reads defined names from workbook XML and evaluates, renames, shifts and writes them. A name
 * holds one of three contents: a cell or range reference, a constant, or a compiled formula. The
 * setters clear the other two when they store a value, and the methods that use a name look at the
 * constant and the formula before they fall back to the reference, so that order must be kept.
 * Loading tokenizes the text once and sorts it into one of the three, or returns null for a name
 * it does not keep.
 */
#include "spreadsheet/model/names/ssDefinedName.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/values/ssValue.h"

namespace {

// In the texts with two places, the first takes the name and the second the formula text as it
// stood in the file.
const TLanguageStrings InvalidFormulaText{u"Zone nommée \"%s\" ignorée, formule invalide: %s",
                                          u"Named area \"%s\" ignored, invalid formula: %s"};
const TLanguageStrings RelativeReferenceText{
    u"Zone nommée \"%s\" ignorée, contient au moins une référence relative: %s",
    u"Named area \"%s\" ignored, contains at least one relative reference: %s"};
const TLanguageStrings ExternalReferenceText{u"Zone nommée \"%s\" ignorée, référence externe: %s",
                                             u"Named area \"%s\" ignored, external reference: %s"};
const TLanguageStrings RefErrorText{u"Zone nommée \"%s\" ignorée: #REF!", u"Named area \"%s\" ignored: #REF!"};

constexpr int NameLogLevel = 1;

// The sink may be empty, in which case messages are dropped.
void Log(const TssNameLogSink& log, const QString& text)
{
    if (log) log(NameLogLevel, text);
}

// A reference counts as absolute only when each of its parts is: $A1 is relative because of its
// row. A cell token keeps two flags of its own, a range token four, one for each column and row of
// its corners.
bool IsRelative(const TToken& token)
{
    if (token.Kind == tkCell) return !token.ColAbsolute || !token.RowAbsolute;
    const TssRefFlags& f = token.Flags;
    return !f.Col1 || !f.Row1 || !f.Col2 || !f.Row2;
}

// Looks at all tokens and not just the first, so $A$1+B2 counts as relative because of B2.
bool HasRelativeReference(const TTokenList& tokens)
{
    for (const TToken& token : tokens.Tokens()) {
        if (token.IsReference() && IsRelative(token)) return true;
    }
    return false;
}

// Characters that only a reference into another workbook puts in a sheet name.
bool IsExternalSheetName(const QString& sheetName)
{
    for (QChar c : sheetName) {
        if (QStringView(u"*/:?[\\]").contains(c)) return true;
    }
    return false;
}

// For a reference token, Text is the sheet name, empty when the reference names no sheet. The
// absolute flags are carried along so that ToText can write the dollar signs again.
TSheetDependency ReferenceOf(const TToken& token)
{
    TSheetDependency reference;
    if (token.Kind == tkCell)
        reference.InitCell(token.Text, token.Point, token.ColAbsolute != 0, token.RowAbsolute != 0);
    else
        reference.InitRange(token.Text, token.Range, token.Flags);
    return reference;
}

// The value of a formula made of one constant, or null when it is more than that.
TssValuePtr ConstantOf(const TTokenList& tokens)
{
    // The number is the last token and a sign stands before it: -5 comes as a minus and a 5, and
    // the minus at item 0 turns the value to -5.
    if (tokens.IsSignedConstant()) {
        const TToken& number = tokens.GetItem(tokens.Count() - 1);
        double x = number.Kind == tkInteger ? double(number.IntValue) : number.NumberValue;
        if (tokens.GetItem(0).GetOperator() == topMinus) x = -x;
        return TssValue::CreateNumber(x);
    }
    if (tokens.IsSingleString()) return TssValue::CreateString(tokens.GetSingleString());
    // A boolean or an error value is tokenized as a name, so a lone name is tried as each of them,
    // in English as the file has it. Any other name gives null, and the caller then treats the
    // text as a formula.
    if (tokens.Count() != 1 || !tokens.GetItem(0).IsName()) return nullptr;
    const QString& text = tokens.GetItem(0).Text;
    bool boolean = false;
    if (TryParseBooleanName(text, flEN, boolean)) return TssValue::CreateBoolean(boolean);
    int code = 0;
    if (TryParseErrorName(text, flEN, code)) return TssValue::CreateError(uint8_t(code));
    return nullptr;
}

// Without a map, or for a reference that names no sheet, the name comes back unchanged.
QString RenamedSheet(const TssSheetRenames* renames, const QString& sheetName)
{
    QString renamed = sheetName;
    if (renames && !sheetName.isEmpty()) renames->TryGetValue(sheetName, renamed);
    return renamed;
}

} // namespace

TssDefinedName::TssDefinedName() = default;
TssDefinedName::~TssDefinedName() = default;

std::unique_ptr<TssDefinedName> TssDefinedName::Create()
{
    return std::make_unique<TssDefinedName>();
}

// Clears the other contents first, because a constant or formula left behind would win over the
// reference in Evaluate and ToText.
void TssDefinedName::SetReference(const TSheetDependency& reference)
{
    m_constant.reset();
    m_formula.reset();
    m_reference = reference;
}

// A null value removes the constant alone and leaves a formula or reference in place; only a real
// value displaces them. SetFormula follows the same rule.
void TssDefinedName::SetConstant(TssValuePtr value)
{
    m_constant = std::move(value);
    if (m_constant) {
        m_formula.reset();
        m_reference.Clear();
    }
}

void TssDefinedName::SetFormula(std::unique_ptr<TssFormula> formula)
{
    m_formula = std::move(formula);
    if (m_formula) {
        m_constant.reset();
        m_reference.Clear();
    }
}

// The usual entry: messages go to the workbook's log, and formulas are compiled for that workbook,
// which must not be null.
std::unique_ptr<TssDefinedName> TssDefinedName::LoadFromXml(TssWorkbook* workbook, const TSAXElement& element,
                                                            const QStringList* sheetNames)
{
    HX_ASSERT(workbook != nullptr, QStringLiteral("ssDefinedName"), __LINE__);
    return LoadFromXml(element, sheetNames, [workbook](int level, const QString& text) { workbook->Log(level, text); },
                       workbook);
}

std::unique_ptr<TssDefinedName> TssDefinedName::LoadFromXml(const TSAXElement& element, const QStringList* sheetNames,
                                                            const TssNameLogSink& log, TssWorkbook* workbook)
{
    // Hidden names are left out without a message.
    if (element.GetAttrBool(QStringLiteral("hidden"), false)) return nullptr;
    auto name = Create();
    name->m_name = element.GetAttr(QStringLiteral("name"), QString());
    // The mere presence of the attribute makes the name local to a sheet. An unreadable id becomes
    // -1. With three sheets, id 2 picks the third one, while -1 or 3 leaves the sheet name empty
    // but the name still scoped.
    if (element.HasAttribute(QStringLiteral("localSheetId"))) {
        name->m_scoped = true;
        int id = -1;
        if (!TryStrToInt(element.GetAttr(QStringLiteral("localSheetId"), QString()), id)) id = -1;
        name->m_localSheetId = id;
        if (sheetNames && id >= 0 && id < sheetNames->size()) name->m_scopeSheetName = sheetNames->at(id);
    }
    const QString text = element.Text();
    TTokenList tokens;
    // The file holds the text without an equals sign and with fixed separators, so it is read with
    // the invariant settings and not the user's.
    tokens.Tokenize(u'=' + text, InvariantFormulaSettings());
    std::unique_ptr<TssFormula> formula;
    // Compiling needs a workbook. Without one, only the tokens decide whether the text is valid.
    if (workbook && tokens.IsValid()) {
        formula = std::make_unique<TssFormula>(workbook);
        formula->Compile(&tokens, flEN);
    }
    // This test comes first because the steps below rely on valid tokens and at least one of them.
    // A text that tokenizes but does not compile is refused as well.
    if (!tokens.IsValid() || tokens.Count() == 0 || (formula && !formula->IsCompiled())) {
        Log(log, LangTextFmt(InvalidFormulaText, name->m_name, text));
        return nullptr;
    }
    // Checked before the contents are told apart, so it applies to a lone reference and to one
    // inside a larger formula alike.
    if (HasRelativeReference(tokens)) {
        Log(log, LangTextFmt(RelativeReferenceText, name->m_name, text));
        return nullptr;
    }
    // A lone reference is kept as such and not as a formula, which lets it be evaluated without a
    // cell and moved directly when rows shift. The formula compiled above is freed on return.
    if (tokens.Count() == 1 && tokens.GetItem(0).IsReference()) {
        const TToken& reference = tokens.GetItem(0);
        if (IsExternalSheetName(reference.Text)) {
            Log(log, LangTextFmt(ExternalReferenceText, name->m_name, text));
            return nullptr;
        }
        name->m_reference = ReferenceOf(reference);
        return name;
    }
    TssValuePtr constant = ConstantOf(tokens);
    if (!constant) {
        // Only a workbook can hold the formula (and compute it).
        if (!formula) return nullptr;
        name->m_formula = std::move(formula);
        return name;
    }
    // A name that consists of #REF! alone has lost its target, so it is dropped with a message.
    // Other error values stay as constants.
    if (constant->IsError() && constant->GetErrorCode() == errRef) {
        Log(log, LangTextFmt(RefErrorText, name->m_name));
        return nullptr;
    }
    name->m_constant = std::move(constant);
    return name;
}

// The constant is cloned and the formula is created anew for the target workbook, so the copy
// shares neither of them with this name.
std::unique_ptr<TssDefinedName> TssDefinedName::CreateCopy(TssWorkbook* target) const
{
    auto copy = Create();
    copy->m_reference = m_reference;
    copy->m_name = m_name;
    copy->m_scoped = m_scoped;
    if (m_constant) copy->m_constant = TssValue::Clone(m_constant.get());
    if (m_formula) copy->m_formula.reset(m_formula->CreateCopy(target, nullptr));
    return copy;
}

// A formula is computed in the context of the calling cell, which must sit on a sheet. Constants
// and references need only the sheet and a way to find others, so they go to the overload below.
TssValuePtr TssDefinedName::Evaluate(const TssCell& cell) const
{
    TssSheet* sheet = cell.GetSheet();
    HX_ASSERT(sheet != nullptr, QStringLiteral("ssDefinedName"), __LINE__);
    // A name reading itself, directly or through other names, meets its own
    // formula still under evaluation and ends there with #CIRCLE!.
    if (m_formula) return TssFormulaEvaluator::Evaluate(*m_formula, &cell, true, 0, 0);
    TssWorkbook* workbook = sheet->Workbook();
    return Evaluate(sheet, [workbook](const QString& name) { return workbook->FindSheet(name); });
}

TssValuePtr TssDefinedName::Evaluate(TssSheet* cellSheet, const TssSheetFinder& findSheet) const
{
    HX_ASSERT(cellSheet != nullptr, QStringLiteral("ssDefinedName"), __LINE__);
    if (m_constant) return TssValue::Clone(m_constant.get());
    // There is no cell here to compute a formula for, so it yields #VALUE!; the overload that
    // takes a cell handles formulas before it gets this far.
    if (m_formula) return TssValue::CreateError(errValue);
    if (!m_reference.IsValid()) return TssValue::CreateError(errRef);
    TssSheet* sheet = cellSheet;
    // A reference without a sheet name means the sheet of the calling cell, so the same name can
    // give different cells on different sheets. A named sheet that is not found, or a missing
    // finder, ends as #REF!.
    if (!m_reference.SheetName.isEmpty()) sheet = findSheet ? findSheet(m_reference.SheetName) : nullptr;
    if (!sheet) return TssValue::CreateError(errRef);
    // The result is a reference to the cell or range and not its content, so the caller has to
    // read the value itself.
    if (m_reference.IsSingleCell()) return TssValue::CreateCellReference(sheet, m_reference.Range.TopLeft);
    return TssValue::CreateRangeReference(sheet, m_reference.Range);
}

// Returns false, with the text left empty, only when the name has neither a constant nor a formula
// and its reference is not valid. The renames affect the text alone: the name itself stays as it
// is, unlike in RenameSheet.
bool TssDefinedName::ToText(const TssSheetRenames* renames, QString& text, TssFnctLanguage language,
                            const TFormatSettings& settings) const
{
    text.clear();
    if (m_constant) {
        text = DefinedNameConstantText(*m_constant, language, settings);
        return true;
    }
    if (m_formula) {
        text = m_formula->ToText(settings, language, renames, nullptr, 0, 0, false);
        return true;
    }
    if (!m_reference.IsValid()) return false;
    const QString sheetName = RenamedSheet(renames, m_reference.SheetName);
    const TssRefFlags& f = m_reference.Flags;
    // A single cell has one column flag and one row flag, taken from the first corner; a range
    // passes all four on.
    if (m_reference.IsSingleCell())
        text = SheetPointRefToStr(sheetName, m_reference.Range.TopLeft, f.Col1 != 0, f.Row1 != 0);
    else
        text = SheetRangeRefToStr(sheetName, m_reference.Range, f);
    return true;
}

bool TssDefinedName::ToTextInvariant(const TssSheetRenames* renames, QString& text) const
{
    return ToText(renames, text, flEN, InvariantFormulaSettings());
}

void TssDefinedName::RenameSheet(const QString& oldName, const QString& newName)
{
    if (m_formula) m_formula->RenameSheet(oldName, newName);
    // A formula has already renamed its own references at this point. A reference without a sheet
    // name follows the calling cell's sheet and has nothing to rename.
    if (m_constant || m_formula || m_reference.SheetName.isEmpty()) return;
    RenameIfSameName(oldName, newName, m_reference.SheetName);
}

bool TssDefinedName::ShiftRows(const QString& ownerSheetName, const QString& changedSheetName, int rowCount,
                               const TssRect& area)
{
    // A constant refers to no cells, so the shift leaves it alone and counts as done.
    if (m_constant) return true;
    if (m_formula) {
        TssWorkbook* workbook = m_formula->Workbook();
        TssSheet* changed = workbook->FindSheet(changedSheetName);
        // A name without an owner sheet is treated as if it belonged to the changed one. When the
        // changed sheet is not in the workbook, nothing is shifted and the result is true.
        TssSheet* owner = ownerSheetName.isEmpty() ? changed : workbook->FindSheet(ownerSheetName);
        return !changed || m_formula->ShiftReferences(owner, changed, rowCount, area);
    }
    if (!m_reference.IsValid()) return false;
    // A reference that names no sheet is taken to lie on the owner's sheet, so a change on another
    // sheet must not move it.
    if (m_reference.SheetName.isEmpty() && !SameNameText(ownerSheetName, changedSheetName)) return true;
    return ShiftDependencyRows(changedSheetName, area, rowCount, m_reference);
}

// The fixed separators for text in files. LoadFromXml and ToTextInvariant both use them, so a name
// saved under one locale reads back the same under another.
TFormatSettings InvariantFormulaSettings()
{
    TFormatSettings settings;
    settings.DecimalSeparator = u'.';
    settings.ListSeparator = u',';
    settings.ThousandSeparator = u',';
    return settings;
}

QString DefinedNameConstantText(const TssValue& value, TssFnctLanguage language, const TFormatSettings& settings)
{
    switch (value.Kind()) {
    case TssValueKind::Number:
        return FloatToStr(value.AsNumber(), settings);
    case TssValueKind::String: {
        // Inner quotes are doubled so that the literal ends where it should: a"b is written as
        // "a""b". The conditional formats write their text constants through this function too.
        QString inner = value.GetText();
        inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + inner + u'"';
    }
    case TssValueKind::Boolean:
        return GetBooleanName(value.GetBoolean() != 0, language);
    case TssValueKind::Error:
        return GetErrorName(value.GetErrorCode(), language);
    // Kinds that are not constants of this sort have no text here and give an empty string.
    default:
        return QString();
    }
}
