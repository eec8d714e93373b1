/*
 * Holds what the component kinds share: the six designer properties, the completeness test, the
 * loading of common attributes and the hint text. GetProperty and SetProperty work on the same
 * indexes 0 to 5 and pass others to the base class, so a new property needs a case in both and a
 * larger BasePropertyCount. Flags are set through the virtual setters in editing and loading
 * alike, so a kind's own rules hold on both paths.
 */
#include "qst/core/document/QstComponent.h"

#include "common/lang/LanguageManager.h"
#include "common/xml/SAXElement.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

TQstComponentDefinition::TQstComponentDefinition(TQuestionnaire* questionnaire, const QString& className)
    : TQstObjectWithProperties(questionnaire, className)
{
}

namespace {

// Whether `component` belongs to the key of the pattern that holds the cell:
// its mandatory flag is then shown, not offered for change.
bool InKeyOfCellsPattern(const TQstComponentDefinition& component, TssSheet* sheet, int col, int row)
{
    const TQstSheet* qst = QstSheetOf(sheet);
    // Without a questionnaire sheet or a pattern at the cell the answer is false, and the
    // mandatory flag stays editable.
    if (!qst)
        return false;
    // GetPatternAt also reports the item, which does not matter here.
    int item = 0;
    const TQstPatternBuilder* pattern = qst->GetPatternAt(col, row, item);
    return pattern && pattern->Key().Contains(&component);
}

} // namespace

void TQstComponentDefinition::GetProperty(TssSheet* sheet, int col, int row, int index,
                                          TQstPropertyRecord& record) const
{
    // Common defaults come first, and each case below changes only what differs. Cell and sheet
    // matter just for the mandatory flag and for the base class.
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    record.ReadOnly = false;
    record.Visible = true;
    switch (index) {
    case 0:
        record.Caption = LangText(QstText::Header);
        record.Editor = TQstPropertyRecord::Name;
        record.Value = m_name;
        return;
    case 1:
        record.Caption = LangText(QstText::DisplayName);
        record.Editor = TQstPropertyRecord::FreeText;
        record.Value = m_displayName;
        return;
    case 2:
        record.Caption = LangText(QstText::Mandatory);
        record.Editor = TQstPropertyRecord::Boolean;
        record.Value = QstBoolToText(m_mandatory);
        record.ReadOnly = InKeyOfCellsPattern(*this, sheet, col, row);
        // Hidden for kinds that cannot be mandatory, since SetMandatory would keep the flag false
        // anyway.
        record.Visible = CanBeMandatory();
        return;
    case 3:
        record.Caption = LangText(QstText::Customizable);
        record.Editor = TQstPropertyRecord::Boolean;
        record.Value = QstBoolToText(m_customizable);
        record.Visible = !IsHyperlink();
        return;
    case 4:
        record.Caption = LangText(QstText::NotExportable);
        record.Editor = TQstPropertyRecord::Boolean;
        // Read through the virtual getter, as a kind may answer differently from the stored flag.
        record.Value = QstBoolToText(GetNotExportable());
        return;
    case 5:
        record.Caption = LangText(QstText::NotImportable);
        record.Editor = TQstPropertyRecord::Boolean;
        record.Value = QstBoolToText(GetNotImportable());
        return;
    default:
        TQstObjectWithProperties::GetProperty(sheet, col, row, index, record);
    }
}

// False means that nothing was stored, either because the value is the same or because the rename
// was refused.
bool TQstComponentDefinition::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                          std::vector<int>& changed)
{
    // The list stays empty for the six properties handled here; only the base class is given it to
    // fill.
    changed.clear();
    const QString& text = record.Value;
    switch (record.Index) {
    case 0: {
        if (text == m_name)
            return false;
        // Starts as true, so a rename passes when no hook is set. The hook runs before the
        // assignment and still finds the old name in the component.
        bool accept = true;
        if (const auto& hook = Questionnaire().OnComponentRename)
            hook(*this, text, accept);
        if (!accept)
            return false;
        m_name = text;
        return true;
    }
    case 1:
        if (text == m_displayName)
            return false;
        m_displayName = text;
        return true;
    case 2:
    case 3:
    case 4:
    case 5: {
        const bool value = QstTextToBool(text);
        // Export and import flags are compared through their getters, so the test uses the same
        // value that GetProperty showed.
        const bool current = record.Index == 2   ? m_mandatory
                             : record.Index == 3 ? m_customizable
                             : record.Index == 4 ? GetNotExportable()
                                                 : GetNotImportable();
        if (value == current)
            return false;
        if (record.Index == 2)
            SetMandatory(value);
        else if (record.Index == 3)
            SetCustomizable(value);
        else if (record.Index == 4)
            SetNotExportable(value);
        else
            SetNotImportable(value);
        return true;
    }
    default:
        return TQstObjectWithProperties::SetProperty(sheet, col, row, record, changed);
    }
}

void TQstComponentDefinition::ApplyDefaultValue(TssSheet& sheet, int col, int row, bool apply)
{
    // Outside design mode the cell is left alone, so a respondent's answer is not overwritten.
    if (Questionnaire().Mode() != TQuestionnaire::Design || !apply)
        return;
    // SetInput needs this argument, but its result is not used.
    bool circular = false;
    sheet.SetInput(col, row, QString(), circular);
}

bool TQstComponentDefinition::IsCellComplete(TssSheet& sheet, int col, int row) const
{
    // A cell that is locked, hidden or optional counts as complete whatever it holds, so that it
    // cannot keep a respondent from finishing.
    if (sheet.IsConditionallyLocked(col, row) || (sheet.GetVisibility() & ssHiddenByUser) || sheet.IsHiddenByCondition(col, row) ||
        !m_mandatory)
        return true;
    const TssValue* value = sheet.GetValue(col, row);
    // A missing value, an empty value and an empty text all count as unanswered. Text is not
    // trimmed, so a single space passes the text test.
    return value && !value->IsEmpty() && !(value->IsString() && value->GetText().isEmpty());
}

void TQstComponentDefinition::LoadCommonFromXml(const TSAXElement& element)
{
    // Both names are assigned directly, so OnComponentRename is not asked while loading.
    m_name = element.GetAttr(QStringLiteral("h"), QString());
    m_displayName = element.GetAttr(QStringLiteral("d"), QString());
    // SetMandatory consults CanBeMandatory before LoadKindFromXml has run, so a kind's answer
    // there must not depend on attributes it has yet to load.
    SetMandatory(element.GetAttrBool(QStringLiteral("m"), false));
    // Documents that do not say are not customizable, whatever a new component starts as.
    SetCustomizable(element.GetAttrBool(QStringLiteral("c"), false));
    SetNotExportable(element.GetAttrBool(QStringLiteral("ne"), false));
    SetNotImportable(element.GetAttrBool(QStringLiteral("ni"), false));
    // Runs last, so a kind finds the common fields already set and may adjust them.
    LoadKindFromXml(element);
}

void TQstComponentDefinition::AppendMandatoryHint(QString& text) const
{
    // The mandatory line goes below the text, and the display name then goes above it in answer
    // mode. With text "Max 10" and display name "Age", a mandatory component gives "Age", "Max 10"
    // and the mandatory caption on three lines. Empty text gets no leading line break.
    if (m_mandatory)
        text = text.isEmpty() ? LangText(QstText::Mandatory) : text + QStringLiteral("\r\n") + LangText(QstText::Mandatory);
    if (Questionnaire().Mode() == TQuestionnaire::Answer && !m_displayName.isEmpty())
        text = text.isEmpty() ? m_displayName : m_displayName + QStringLiteral("\r\n") + text;
}
