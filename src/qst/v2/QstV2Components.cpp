/*
 * Reads one cell component from a stream of numbered tokens into a definition object the caller
 * has already made. LoadComponentFromV2 picks the loader by the object's dynamic type; the loader
 * pulls tokens through NextCode, offers each to LoadCommonFromV2 first and then tries its own
 * codes, passing over those it does not know. Combos, radio groups and hyperlinks collect values
 * in the loop and build the sheet's data source or link after it, so the code that selects the
 * form may follow the texts it governs. The stream position is shared: a normal return leaves the
 * end token unread for the caller.
 */
#include "qst/v2/QstV2Components.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/storage/ssCellStorage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const TLanguageStrings kInvalidFormulaSource{u"Formule invalide pour la source de données: %s",
                                             u"Invalid formula for the data source: %s"};

// Radio buttons side by side: more than a row of a sheet can show is a damaged file's number.
constexpr int kMaxColumns = 255;

bool EndsComponent(int code) { return code == 0 || code == 6 || code == 8; }

// The next token of the component, false (the token given back) at its end.
bool NextCode(TQstV2Tokens& tokens)
{
    tokens.Next();
    if (EndsComponent(tokens.Code())) {
        tokens.Back();
        return false;
    }
    return true;
}

// The pieces of a formula the text writes after "=": text, numbers in the
// workbook's settings and its list separator.
class TFormulaPieces {
public:
    // Only a reference to the settings is kept, so they must outlive this object.
    explicit TFormulaPieces(const TFormatSettings& settings) : m_settings(settings) {}
    // False leaves the token to the caller's other codes. Pieces join in file order with nothing
    // between them: the tokens 102 "SUM(", 103 1.5, 109, 103 2 and 102 ")" give =SUM(1,5;2) in a
    // workbook with a decimal comma and the list separator ";".
    bool Add(const TQstV2Tokens& tokens)
    {
        switch (tokens.Code()) {
        case 102: m_text += tokens.Value(); break;
        // Written with the settings the formula is later parsed with, so the decimal and list
        // signs mean the same to the parser.
        case 103: m_text += FloatToStr(FiniteDoubleFromV2(tokens), m_settings); break;
        case 109: m_text += m_settings.ListSeparator; break;
        default: return false;
        }
        m_any = true;
        return true;
    }
    // Tells whether a piece token came, not whether there is text: a 102 with an empty value
    // counts, and Formula() then gives a bare "=".
    bool IsEmpty() const { return !m_any; }
    QString Formula() const { return QLatin1Char('=') + m_text; }

private:
    const TFormatSettings& m_settings;
    QString m_text;
    bool m_any = false;
};

// The constraint codes of the edit, which the combo shares.
bool LoadConstraintCode(TQstV2Tokens& tokens, TQstEditConstraint& constraint, int lengthCap)
{
    switch (tokens.Code()) {
    case 28: {
        const int kind = tokens.AsInteger();
        // Checked before the narrowing to uint8_t, where 257 would silently become 1.
        if (kind < TQstEditConstraint::Alphanumeric || kind > TQstEditConstraint::Numeric)
            throw Exception(QStringLiteral("Invalid constraint type %1").arg(kind));
        constraint.Kind = uint8_t(kind);
        return true;
    }
    // With a cap of 100, -5 is stored as 0 and 400 as 100; neither stops the load.
    case 30: constraint.MaxLength = std::clamp(tokens.AsInteger(), 0, lengthCap); return true;
    // A bound and its switch are separate tokens: a Min from code 33 without a code 31 is stored,
    // but MinSet stays as it was.
    case 31: constraint.MinSet = tokens.AsBoolean(); return true;
    case 32: constraint.MaxSet = tokens.AsBoolean(); return true;
    case 33: constraint.Min = FiniteDoubleFromV2(tokens); return true;
    case 34: constraint.Max = FiniteDoubleFromV2(tokens); return true;
    default: return false;
    }
}

// The display texts of a value list of the file as the cell shows them: each
// value takes the number kind of the cell's format, in the formula language
// the workbook had before the load.
QStringList ParsedListTexts(const TQstV2Reader& reader, TQstSheet& sheet, const TssPoint& cell, int index)
{
    TssWorkbook& workbook = *sheet.Workbook();
    const TNumberFormat* format = sheet.Cells().NumberFormats().GetNumberFormat(cell.GetCol(), cell.GetRow());
    QStringList texts;
    for (const TssValuePtr& value : reader.GetParsedList(index)) {
        // The list stays the reader's, and another component may name the same index from a cell
        // with another format, so the number kind is set on a copy.
        TssValuePtr copy = TssValue::Clone(value.get());
        if (format && copy->IsNumber())
            copy->SetNumberKind(TssNumberKind(format->GetValueKind()));
        QString text;
        TssValueManager::ValueToDisplayTextWithSettings(*copy, workbook.FormatSettings(), reader.SourceFormulaLanguage(),
                                                        text);
        texts << text;
    }
    return texts;
}

// The fixed list of a text list, else of a value list; none without either.
std::optional<QStringList> ListItems(const TQstV2Reader& reader, TQstSheet& sheet, const TssPoint& cell,
                                     std::optional<int> textList, std::optional<int> valueList)
{
    if (textList)
        return reader.GetItemList(*textList);
    if (valueList)
        return ParsedListTexts(reader, sheet, cell, *valueList);
    // No list is kept apart from an empty one: without a list a combo simply gets no source, while
    // a radio group fails the load.
    return std::nullopt;
}

// The sheet takes ownership of the source, and the cell is given what AddDataSource returns. The
// setter is called on a copy of the const cell, which refers to the same sheet, column and row.
void SetSource(TQstSheet& sheet, const TssCell& cell, std::unique_ptr<TssDataSource> source)
{
    TssCell(cell).SetDataSource(sheet.AddDataSource(std::move(source)));
}

// The form from code 44 decides which of the collected values counts: 0 a fixed list, 1 a range, 2
// a name, 3 a formula. Values read for another form are dropped.
void LoadCombo(TQstV2Reader& reader, TQstComponentCombo& combo, TQstSheet& sheet, const TssPoint& point)
{
    TQstV2Tokens& tokens = reader.Tokens();
    TssWorkbook& workbook = *sheet.Workbook();
    combo.Constraint.Reset();
    // The length that Reset leaves may exceed the combo's cap, and without a code 30 nothing later
    // would lower it.
    combo.Constraint.MaxLength = std::min(combo.Constraint.MaxLength, TQstComponentCombo::MaxLengthCap);
    // A combo without a code 44 is read as a fixed list.
    int form = 0;
    QString sourceText;
    std::optional<int> textList;
    std::optional<int> valueList;
    TFormulaPieces pieces(workbook.FormatSettings());
    while (NextCode(tokens)) {
        // The first of the three that knows the code takes the token, and the switch sees only the
        // rest. A code added to the switch must not be one of theirs, or it would never arrive
        // there.
        if (LoadCommonFromV2(reader, combo) || LoadConstraintCode(tokens, combo.Constraint, TQstComponentCombo::MaxLengthCap)
            || pieces.Add(tokens))
            continue;
        switch (tokens.Code()) {
        case 29: combo.ManualInput = tokens.AsBoolean(); break;
        case 44: form = tokens.AsInteger(); break;
        case 10: sourceText = tokens.Value(); break;
        case 27: textList = tokens.AsInteger(); break;
        case 45: valueList = tokens.AsInteger(); break;
        default: break;
        }
    }
    const TssCell cell(&sheet, point.GetCol(), point.GetRow());
    switch (form) {
    case 0:
        if (const auto items = ListItems(reader, sheet, point, textList, valueList))
            SetSource(sheet, cell, TssDataSource::CreateFixedList(cell, *items));
        break;
    case 1: {
        // An empty range text leaves the combo without a source; a text that is there but does not
        // parse stops the load.
        if (sourceText.isEmpty())
            break;
        QString sheetName;
        TssRect range;
        TssRefFlags flags;
        if (!ParseSheetRangeRef(sourceText, sheetName, range, flags))
            throw Exception(QStringLiteral("Invalid range in data source: %1").arg(sourceText));
        SetSource(sheet, cell, TssDataSource::CreateRange(cell, sheetName, range, flags));
        break;
    }
    case 2:
        SetSource(sheet, cell, TssDataSource::CreateNamed(cell, sourceText));
        break;
    case 3: {
        if (pieces.IsEmpty())
            break;
        auto formula = std::make_unique<TssFormula>(&workbook);
        // The pieces are parsed in the workbook's present formula language, unlike the list texts
        // above, which are written in the reader's source language.
        formula->Parse(pieces.Formula(), workbook.FormatSettings(), workbook.GetFormulaLanguage());
        if (!formula->IsCompiled())
            throw Exception(LangTextFmt(kInvalidFormulaSource, pieces.Formula()));
        // Ownership passes to the data source here, after the compile check, so a formula that
        // fails to compile is still freed by its unique_ptr when the exception leaves.
        SetSource(sheet, cell, TssDataSource::CreateFormula(cell, formula.release()));
        break;
    }
    // An unknown form is not an error: the combo keeps its other settings and gets no source.
    default:
        break;
    }
}

// Takes only fixed lists, of texts or of values, and needs one: unlike a combo, a radio group
// without a list throws.
void LoadRadiogroup(TQstV2Reader& reader, TQstComponentRadiogroup& radio, TQstSheet& sheet, const TssPoint& point)
{
    TQstV2Tokens& tokens = reader.Tokens();
    std::optional<int> textList;
    std::optional<int> valueList;
    while (NextCode(tokens)) {
        if (LoadCommonFromV2(reader, radio))
            continue;
        switch (tokens.Code()) {
        // A count of 1000 becomes 255, and -1 becomes 0.
        case 12: radio.Columns = std::clamp(tokens.AsInteger(), 0, kMaxColumns); break;
        case 27: textList = tokens.AsInteger(); break;
        case 45: valueList = tokens.AsInteger(); break;
        default: break;
        }
    }
    const auto items = ListItems(reader, sheet, point, textList, valueList);
    if (!items)
        throw Exception(QStringLiteral("Invalid radiogroup datasource"));
    const TssCell cell(&sheet, point.GetCol(), point.GetRow());
    SetSource(sheet, cell, TssDataSource::CreateFixedList(cell, *items));
}

// The target is held as a formula in both cases. Pieces win over a plain address from code 10;
// with neither, the formula is ="", an empty text.
void LoadHyperlink(TQstV2Reader& reader, TQstComponentHyperlink& link, TQstSheet& sheet, const TssPoint& point)
{
    TQstV2Tokens& tokens = reader.Tokens();
    TssWorkbook& workbook = *sheet.Workbook();
    QString address;
    TFormulaPieces pieces(workbook.FormatSettings());
    while (NextCode(tokens)) {
        if (LoadCommonFromV2(reader, link) || pieces.Add(tokens))
            continue;
        if (tokens.Code() == 10)
            address = tokens.Value();
    }
    // A plain address is the text of a formula that gives it.
    const QString formula = pieces.IsEmpty()
                                ? QStringLiteral("=\"") + QString(address).replace(u'"', QStringLiteral("\"\"")) + u'"'
                                : pieces.Formula();
    const TssCell cell(&sheet, point.GetCol(), point.GetRow());
    auto hyperlink = std::make_unique<TssHyperlink>(cell);
    // Checked before the sheet receives the link, so a formula that is refused leaves no link
    // behind in the sheet.
    if (!hyperlink->SetFormulaText(formula, workbook.FormatSettings(), workbook.GetFormulaLanguage()))
        throw Exception(QStringLiteral("Invalid hyperlink: %1").arg(formula));
    TssCell(cell).SetHyperlink(sheet.AddHyperlink(std::move(hyperlink)));
}

void LoadAttachment(TQstV2Reader& reader, TQstComponentAttachment& attachment)
{
    TQstV2Tokens& tokens = reader.Tokens();
    while (NextCode(tokens)) {
        if (LoadCommonFromV2(reader, attachment))
            continue;
        if (tokens.Code() == 10) {
            attachment.FileFilter = tokens.Value();
        } else if (tokens.Code() == 16) {
            const double size = FiniteDoubleFromV2(tokens);
            // Only negative sizes are left to refuse here, as FiniteDoubleFromV2 has already
            // thrown for NaN and infinities; zero is accepted.
            if (size < 0)
                throw Exception(QStringLiteral("Invalid number for code %1").arg(tokens.Code()));
            attachment.MaxSize = size;
        }
    }
}

} // namespace

// Refuses NaN and infinities where they enter, because later comparisons would not: NaN < 0 is
// false, so LoadAttachment would store it as a size.
double FiniteDoubleFromV2(const TQstV2Tokens& tokens)
{
    const double value = tokens.AsDouble();
    if (!std::isfinite(value))
        throw Exception(QStringLiteral("Invalid number for code %1").arg(tokens.Code()));
    return value;
}

// Looks at the current token without moving the stream; true means it was taken. As the loaders
// ask here first, codes 2, 25, 26, 39 and 43 mean the same for every component and cannot be
// reused by one type.
bool LoadCommonFromV2(TQstV2Reader& reader, TQstComponentDefinition& component)
{
    const TQstV2Tokens& tokens = reader.Tokens();
    switch (tokens.Code()) {
    case 2: component.SetId(tokens.AsId()); return true;
    case 25: component.SetName(tokens.Value()); return true;
    case 26: component.SetMandatory(tokens.AsBoolean()); return true;
    case 39: component.SetCustomizable(tokens.AsBoolean()); return true;
    case 43: component.SetDisplayName(tokens.Value()); return true;
    default: return false;
    }
}

// The casts are tried in order, so a type derived from another one tested here has to come before
// it. The four types with a loader of their own return early, and the others share the loop at the
// end.
void LoadComponentFromV2(TQstV2Reader& reader, TQstComponentDefinition& component, TQstSheet& sheet,
                         const TssPoint& cell)
{
    TQstV2Tokens& tokens = reader.Tokens();
    if (auto* combo = dynamic_cast<TQstComponentCombo*>(&component))
        return LoadCombo(reader, *combo, sheet, cell);
    if (auto* radio = dynamic_cast<TQstComponentRadiogroup*>(&component))
        return LoadRadiogroup(reader, *radio, sheet, cell);
    if (auto* link = dynamic_cast<TQstComponentHyperlink*>(&component))
        return LoadHyperlink(reader, *link, sheet, cell);
    if (auto* attachment = dynamic_cast<TQstComponentAttachment*>(&component))
        return LoadAttachment(reader, *attachment);
    auto* edit = dynamic_cast<TQstComponentEdit*>(&component);
    // Reset comes before the loop, as afterwards it would wipe what the tokens had set.
    if (edit)
        edit->Constraint.Reset();
    // Runs even for a component of none of the types below, so its common fields are read and its
    // tokens consumed up to the end code.
    while (NextCode(tokens)) {
        if (LoadCommonFromV2(reader, component))
            continue;
        if (edit) {
            // The edit has no cap of its own, so INT_MAX leaves only the lower bound: a negative
            // length becomes 0. The result is ignored because unknown codes are skipped.
            LoadConstraintCode(tokens, edit->Constraint, INT_MAX);
        } else if (auto* check = dynamic_cast<TQstComponentCheckBox*>(&component)) {
            // Code 10 depends on the component: a title here, but a source text for a combo, an
            // address for a hyperlink and a file filter for an attachment.
            if (tokens.Code() == 10)
                check->Title = tokens.Value();
        } else if (auto* control = dynamic_cast<TQstComponentControl*>(&component)) {
            if (tokens.Code() == 17)
                control->PartOfAnswer = tokens.AsBoolean();
            else if (tokens.Code() == 30)
                control->MaxLength = std::max(tokens.AsInteger(), 0);
        } else if (auto* date = dynamic_cast<TQstComponentDate*>(&component)) {
            switch (tokens.Code()) {
            // Nothing is reset for a date, so a limit or switch absent from the file keeps the
            // value the definition came with.
            case 31: date->MinSet = tokens.AsBoolean(); break;
            case 32: date->MaxSet = tokens.AsBoolean(); break;
            case 33: date->Min = FiniteDoubleFromV2(tokens); break;
            case 34: date->Max = FiniteDoubleFromV2(tokens); break;
            default: break;
            }
        }
    }
}
