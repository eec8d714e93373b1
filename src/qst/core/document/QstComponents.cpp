/*
 * Implements the kinds of answer component a questionnaire cell can have, driven by one constant
 * table. A row of kKinds ties a type letter to a name, a cell editor, designer lines and a maker;
 * constructors look their row up by letter, and GetProperty and SetProperty run the line's getter
 * or setter from it. Each kind class supplies its own part of XML loading and saving, checking and
 * hints. Creation from a file's code goes through a separate, changeable registry, which
 * RegisterStandardKinds must fill before CreateComponent can find the standard kinds.
 */
#include "qst/core/document/QstComponents.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "common/text/TextUtils.h"
#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXMLWriter.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The settings texts of a sheet's workbook are read with; the user's without one.
TFormatSettings SettingsOf(const TssSheet* sheet)
{
    return sheet && sheet->Workbook() ? sheet->Workbook()->FormatSettings() : GetGlobalFormatSettings();
}

// Fifteen significant digits keep binary noise out of the designer: 0.1 shows as 0.1, where
// seventeen digits would give 0.10000000000000001. The number is formed with a point first, then
// takes the separator of the settings, so ParseDecimal reads it back when both use the global
// settings.
QString DecimalText(double value, const TFormatSettings& settings)
{
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), settings.DecimalSeparator);
}

// A bound of an edit constraint, a date or a time from its designer text:
// empty removes it, and a maximum stays above a present minimum (and the
// other way round). False when nothing changes.
bool SetBound(const QString& text, bool isMax, double& min, bool& minSet, double& max, bool& maxSet,
              const std::function<bool(const QString&, double&)>& parse)
{
    // References pick the bound being edited, so one body serves both sides. The caller's fields
    // are touched only on the paths that return true.
    double& bound = isMax ? max : min;
    bool& set = isMax ? maxSet : minSet;
    if (text.trimmed().isEmpty()) {
        // Clearing resets only the flag; the old number stays in the field, so readers must test
        // the flag before using the bound.
        if (!set)
            return false;
        set = false;
        return true;
    }
    double value = 0;
    if (!parse(text, value))
        return false;
    // The comparison is strict: with a minimum of 5 set, a maximum typed as 5 is refused and 6 is
    // taken. The other bound counts only while its flag is set.
    if (isMax ? (minSet && value <= min) : (maxSet && value >= max))
        return false;
    // The flag has to be tested too: a bound that is not set may already hold the same number, and
    // setting it is still a change.
    if (set && value == bound)
        return false;
    bound = value;
    set = true;
    return true;
}

// Reads with the global settings because the designer's getters write with them; both ends must
// change together or a shown value could no longer be typed back.
bool ParseDecimal(const QString& text, double& value) { return TryTextToFloatFmt(text.trimmed(), value, GetGlobalFormatSettings()); }

// Takes a whole number from designer text. Text that doesn't parse, a value below the minimum and
// the present value all return false and leave the field alone, so the caller sees no difference
// between a refusal and no change.
bool SetInt(const QString& text, int minimum, int& field)
{
    int value = 0;
    if (!TryStrToInt(text.trimmed(), value) || value < minimum || value == field)
        return false;
    field = value;
    return true;
}

// No text is refused here: QstTextToBool turns whatever it gets into yes or no, and the result
// says only whether the flag flipped.
bool SetFlag(const QString& text, bool& field)
{
    const bool value = QstTextToBool(text);
    if (value == field)
        return false;
    field = value;
    return true;
}

// The fixed list of a cell, asserted where the kind requires one.
const TssDataSource* CellSource(TssSheet* sheet, int col, int row)
{
    // The source may be of any kind, or null when there is no sheet or the cell has none. Callers
    // that need a fixed list test Kind() themselves.
    return sheet ? TssCell(sheet, col, row).GetDataSource() : nullptr;
}

// A number typed in any form the workbook reads (grouped digits, an exponent,
// a percentage) as the plain text a numeric constraint checks: the workbook's
// value manager reads it (as text in a cell with a text format), and a number
// shown plainly or as a percentage is written back plainly with the
// workbook's settings. Anything else, a date or a time among them, is checked
// as typed.
QString NormalisedNumberText(const QString& text, TssSheet* sheet, int col, int row)
{
    TssWorkbook* workbook = sheet ? sheet->Workbook() : nullptr;
    if (!workbook)
        return text;
    TssValueManager& values = workbook->ValueManager();
    const TssValuePtr value = values.ParseText(text, TssCell(sheet, col, row).HasTextFormat());
    // Text that gives no value, or a value that isn't a number, is returned unchanged so that the
    // constraint rejects it in the user's own wording.
    if (!value || !value->IsNumber())
        return text;
    // Dates and times are numbers in a cell too, so IsNumber() alone would let a typed date pass
    // as its serial number. The kind test keeps it as typed text.
    const TssNumberKind kind = value->NumberKind();
    if (kind != TssNumberKind::None && kind != TssNumberKind::Number && kind != TssNumberKind::Percent)
        return text;
    QString plain;
    return values.ValueToText(*value, plain) ? plain : text;
}

bool InItems(const TssDataSource& source, const QString& text)
{
    // Case is ignored, so "yes" matches the item "Yes". The text is not trimmed first.
    return source.Items().contains(text, Qt::CaseInsensitive);
}

QString SourceText(const TssDataSource* source, TssSheet* sheet, int col, int row)
{
    if (!source || !sheet)
        return QString();
    return source->GetSourceText(TssCell(sheet, col, row), GetGlobalFormatSettings(), sheet->Workbook()->GetFormulaLanguage());
}

// Numbers the source kinds in the form QstDataSourceKindToText takes. No source and kinds not
// listed both give 0, and the combo's item line compares with 4 to find a fixed list, so these
// numbers can't be changed here alone.
int SourceForm(const TssDataSource* source)
{
    switch (source ? source->Kind() : TssDataSourceKind::None) {
    case TssDataSourceKind::NamedList: return 1;
    case TssDataSourceKind::Range: return 2;
    case TssDataSourceKind::Formula: return 3;
    case TssDataSourceKind::FixedList: return 4;
    default: return 0;
    }
}

// The presence of the attribute sets the flag, not its value, so a bound of 0 is kept apart from
// no bound. A missing attribute also resets the number, which clears what an earlier load left.
void ReadBound(const TSAXElement& element, const char* name, double& value, bool& set)
{
    set = element.HasAttribute(QLatin1String(name));
    value = set ? element.GetAttrFloat(QLatin1String(name), 0) : 0;
}

QString WithCommonLines(const TQstComponentDefinition& component, QString text)
{
    component.AppendMandatoryHint(text);
    return text;
}

QHash<QChar, TQstComponentFactory>& Registry()
{
    // A static inside the function is built on first use, so a registration made while other
    // statics are still being constructed finds a ready table.
    static QHash<QChar, TQstComponentFactory> registry;
    return registry;
}

} // namespace

// ---- edit

TQstComponentEdit::TQstComponentEdit(TQuestionnaire* questionnaire, QChar typeChar)
    : TQstKindComponent(questionnaire, typeChar)
{
}

QString TQstComponentEdit::GetHint() const { return WithCommonLines(*this, Constraint.Describe()); }

bool TQstComponentEdit::ValidateWithConstraint(const QString& text, TssSheet* sheet, int col, int row,
                                               QString& message) const
{
    // Only numeric constraints see the normalised text. A text constraint must get exactly what
    // was typed, or its length would be measured on a rewritten number.
    const QString checked = Constraint.IsNumeric() ? NormalisedNumberText(text, sheet, col, row) : text;
    // Percentages pass as numbers, as the cell would store them.
    return Constraint.Validate(checked, SettingsOf(sheet), message, true);
}

bool TQstComponentEdit::ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const
{
    message.clear();
    // Null and empty differ: a null text passes without a check, while an empty one that isn't
    // null goes on to the constraint. The other kinds that start with this test follow the same
    // rule.
    if (text.isNull())
        return true;
    return ValidateWithConstraint(text, sheet, col, row, message);
}

void TQstComponentEdit::SaveToXml(TSimpleXMLWriter& writer) const { Constraint.SaveToXml(writer); }

void TQstComponentEdit::LoadKindFromXml(const TSAXElement& element) { Constraint.LoadFromXml(&element); }

// ---- combo

TQstComponentCombo::TQstComponentCombo(TQuestionnaire* questionnaire) : TQstComponentEdit(questionnaire, QLatin1Char('c'))
{
}

QString TQstComponentCombo::GetHint() const
{
    // Without manual input the constraint is never checked, so describing it would mislead; only
    // the common lines are left.
    return WithCommonLines(*this, ManualInput ? Constraint.Describe() : QString());
}

// Has two modes. With manual input the edit constraint alone decides and the list isn't consulted;
// without it the text must be one of the items of a fixed list.
bool TQstComponentCombo::ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    if (ManualInput)
        return ValidateWithConstraint(text, sheet, col, row, message);
    const TssDataSource* source = CellSource(sheet, col, row);
    // Only a fixed list has its items compared here. With a source of another kind, such as a
    // range or a formula, any text is accepted.
    if (source && source->Kind() != TssDataSourceKind::FixedList)
        return true;
    // A cell the file left without its list of choices accepts none of them.
    if (source && InItems(*source, text))
        return true;
    message = LangTextFmt(QstText::NotInList, QuotedValue(text), GetDisplayText());
    return false;
}

void TQstComponentCombo::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.AddBoolAttribute(QStringLiteral("edit"), ManualInput);
    writer.AddIntAttribute(QStringLiteral("sort"), SortOrder);
    Constraint.SaveToXml(writer);
}

void TQstComponentCombo::LoadKindFromXml(const TSAXElement& element)
{
    ManualInput = element.GetAttrBool(QStringLiteral("edit"), false);
    // Clamping before the cast keeps the order within 0 to 2: a file's 7 becomes 2 and -1 becomes
    // 0. Casting first would wrap -1 to 255.
    SortOrder = uint8_t(std::clamp(element.GetAttrInt(QStringLiteral("sort"), 0), 0, 2));
    Constraint.LoadFromXml(&element);
}

// ---- check box

TQstComponentCheckBox::TQstComponentCheckBox(TQuestionnaire* questionnaire)
    : TQstKindComponent(questionnaire, QLatin1Char('k'))
{
}

void TQstComponentCheckBox::SaveToXml(TSimpleXMLWriter& writer) const
{
    // The title is the element's text, not an attribute. An empty one writes nothing and is read
    // back as empty.
    if (!Title.isEmpty())
        writer.AddText(Title);
}

void TQstComponentCheckBox::LoadKindFromXml(const TSAXElement& element) { Title = element.Text(); }

// ---- radio group

TQstComponentRadiogroup::TQstComponentRadiogroup(TQuestionnaire* questionnaire)
    : TQstKindComponent(questionnaire, QLatin1Char('r'))
{
}

// Stricter than the combo: a source that isn't a fixed list refuses every text that isn't null,
// since the choices can only be checked against listed items.
bool TQstComponentRadiogroup::ValidateText(const QString& text, TssSheet* sheet, int col, int row,
                                           QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    const TssDataSource* source = CellSource(sheet, col, row);
    // A cell the file left without its fixed list accepts no choice.
    if (source && source->Kind() == TssDataSourceKind::FixedList && InItems(*source, text))
        return true;
    message = LangTextFmt(QstText::NotInList, QuotedValue(text), GetDisplayText());
    return false;
}

void TQstComponentRadiogroup::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.AddIntAttribute(QStringLiteral("cols"), Columns);
}

void TQstComponentRadiogroup::LoadKindFromXml(const TSAXElement& element)
{
    Columns = element.GetAttrInt(QStringLiteral("cols"), 0);
}

// ---- control

TQstComponentControl::TQstComponentControl(TQuestionnaire* questionnaire)
    : TQstKindComponent(questionnaire, QLatin1Char('o'))
{
}

// The kind's row says not editable, which holds only outside design mode. While the questionnaire
// is being designed the cell takes text, so the answer depends on the mode at the time of the
// call.
TssEditorKind TQstComponentControl::GetCellKind() const
{
    return Questionnaire().Mode() == TQuestionnaire::Design ? TssEditorKind::Text : TssEditorKind::NotEditable;
}

QString TQstComponentControl::GetHint() const { return WithCommonLines(*this, LangText(QstText::ControlHint)); }

bool TQstComponentControl::ValidateText(const QString& text, TssSheet*, int, int, QString& message) const
{
    message.clear();
    // A limit of 0 or less turns the check off. The designer line takes no value below 1, so such
    // a limit can only come from outside it, for example from a file. The length counts UTF-16
    // units, so a character outside the basic plane counts as two.
    if (MaxLength > 0 && text.size() > MaxLength) {
        message = LangTextFmt(QstText::ControlTooLong, QuotedValue(text), MaxLength);
        return false;
    }
    return true;
}

void TQstComponentControl::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.AddBoolAttribute(QStringLiteral("send"), PartOfAnswer);
    // The default of 250 is left out of the file and put back by LoadKindFromXml. Both places must
    // name the same number, or a control saved with the default would load with another limit.
    if (MaxLength != 250)
        writer.AddIntAttribute(QStringLiteral("maxlength"), MaxLength);
}

void TQstComponentControl::LoadKindFromXml(const TSAXElement& element)
{
    PartOfAnswer = element.GetAttrBool(QStringLiteral("send"), false);
    MaxLength = element.GetAttrInt(QStringLiteral("maxlength"), 250);
}

// ---- date and time

TQstComponentDate::TQstComponentDate(TQuestionnaire* questionnaire, QChar typeChar)
    : TQstKindComponent(questionnaire, typeChar)
{
}

// Both designer lines and messages go through here, so a bound reads the same way in each, apart
// from the settings the caller passes.
QString TQstComponentDate::BoundText(double value, const TFormatSettings& settings) const
{
    return IsTime() ? TimeToStr(value, settings) : DateToStr(value, settings);
}

QString TQstComponentDate::GetHint() const
{
    // A hint is asked for without a sheet, so it uses the global settings, whereas the messages of
    // ValidateText use those of the sheet's workbook.
    const TFormatSettings settings = GetGlobalFormatSettings();
    const bool time = IsTime();
    QString text;
    if (MinSet && MaxSet)
        text = LangTextFmt(time ? QstText::TimeHintBetween : QstText::DateHintBetween, BoundText(Min, settings),
                           BoundText(Max, settings));
    else if (MinSet)
        text = LangTextFmt(time ? QstText::TimeHintMin : QstText::DateHintMin, BoundText(Min, settings));
    else if (MaxSet)
        text = LangTextFmt(time ? QstText::TimeHintMax : QstText::DateHintMax, BoundText(Max, settings));
    return WithCommonLines(*this, text);
}

// Parses the text, reduces it to the part that matters, then tests the bounds, which are
// inclusive. Text that can't be read counts as breaking any bound that is set, so the user gets
// the bound's message as well as the one about the form.
bool TQstComponentDate::ValidateText(const QString& text, TssSheet* sheet, int, int, QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    const TFormatSettings settings = SettingsOf(sheet);
    const bool time = IsTime();
    TDateTime value = 0;
    // The finite test matters because a NaN makes the bound comparisons below false and would slip
    // through as valid.
    bool valid = TryTextToDateTime(text.trimmed(), value, settings) && std::isfinite(value);
    double compared = 0;
    if (valid) {
        // The whole part of the value is the day and the fraction the time of day. For 45000.75 a
        // time compares 0.75 with its bounds and ignores the day; a date would compare 45000, but
        // the next test refuses it because a fraction is left.
        compared = time ? value - std::floor(value) : std::floor(value);
        // A date with a time of day is no date.
        if (!time && value != std::floor(value))
            valid = false;
    }
    if (!valid)
        message = LangTextFmt(time ? QstText::TimeInvalid : QstText::DateInvalid, text);
    QString bounds;
    if (MinSet && MaxSet) {
        // The valid flag is tested first because compared is still 0, or holds only the day of a
        // refused date, when the text was not accepted.
        if (!valid || compared < Min || compared > Max)
            bounds = LangTextFmt(time ? QstText::TimeBetween : QstText::DateBetween, BoundText(Min, settings),
                                 BoundText(Max, settings));
    } else if (MinSet) {
        if (!valid || compared < Min)
            bounds = LangTextFmt(time ? QstText::TimeMin : QstText::DateMin, BoundText(Min, settings));
    } else if (MaxSet) {
        if (!valid || compared > Max)
            bounds = LangTextFmt(time ? QstText::TimeMax : QstText::DateMax, BoundText(Max, settings));
    }
    if (!bounds.isEmpty())
        QstAppendLine(bounds, message);
    // The verdict is simply whether a message was written, so each failing path above has to leave
    // one.
    return message.isEmpty();
}

void TQstComponentDate::SaveToXml(TSimpleXMLWriter& writer) const
{
    // Only bounds that are set are written, because ReadBound takes a present attribute as a set
    // bound. A time bound of midnight has the value 0 and is still written.
    if (MinSet)
        writer.AddFloatAttribute(QStringLiteral("min"), Min);
    if (MaxSet)
        writer.AddFloatAttribute(QStringLiteral("max"), Max);
}

void TQstComponentDate::LoadKindFromXml(const TSAXElement& element)
{
    ReadBound(element, "min", Min, MinSet);
    ReadBound(element, "max", Max, MaxSet);
}

// A time is the date component under its own type letter. Parsing, bounds and XML are shared, and
// the IsTime() branches there make the difference.
TQstComponentTime::TQstComponentTime(TQuestionnaire* questionnaire) : TQstComponentDate(questionnaire, QLatin1Char('t'))
{
}

// ---- hyperlink

TQstComponentHyperlink::TQstComponentHyperlink(TQuestionnaire* questionnaire)
    : TQstKindComponent(questionnaire, QLatin1Char('h'))
{
    SetCustomizable(false);
}

// ---- attachment

TQstComponentAttachment::TQstComponentAttachment(TQuestionnaire* questionnaire)
    : TQstKindComponent(questionnaire, QLatin1Char('a'))
{
}

void TQstComponentAttachment::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.AddFloatAttribute(QStringLiteral("max"), MaxSize);
    writer.AddBoolAttribute(QStringLiteral("ro"), ReadOnly);
    writer.AddBoolAttribute(QStringLiteral("send"), PartOfAnswer);
    writer.AddBoolAttribute(QStringLiteral("DrawImageInsteadOfIcon"), DrawImageInsteadOfIcon);
    writer.AddBoolAttribute(QStringLiteral("KeepImageProportion"), KeepImageProportion);
    writer.AddBoolAttribute(QStringLiteral("Stretch"), Stretch);
    writer.AddBoolAttribute(QStringLiteral("NoSaveIcon"), NoSaveIcon);
    if (!FileFilter.isEmpty())
        writer.AddText(FileFilter);
}

void TQstComponentAttachment::LoadKindFromXml(const TSAXElement& element)
{
    // A negative size from a file becomes 0, in line with the designer line, which refuses
    // negative sizes.
    MaxSize = std::max(0.0, element.GetAttrFloat(QStringLiteral("max"), 0));
    ReadOnly = element.GetAttrBool(QStringLiteral("ro"), false);
    // Missing means yes here, while the control's attribute of the same name defaults to no.
    // Saving always writes it, so the default only matters for elements that lack it.
    PartOfAnswer = element.GetAttrBool(QStringLiteral("send"), true);
    DrawImageInsteadOfIcon = element.GetAttrBool(QStringLiteral("DrawImageInsteadOfIcon"), false);
    KeepImageProportion = element.GetAttrBool(QStringLiteral("KeepImageProportion"), false);
    Stretch = element.GetAttrBool(QStringLiteral("Stretch"), false);
    NoSaveIcon = element.GetAttrBool(QStringLiteral("NoSaveIcon"), false);
    FileFilter = element.Text();
}

// ---- scroll bar

TQstComponentScrollBar::TQstComponentScrollBar(TQuestionnaire* questionnaire)
    : TQstKindComponent(questionnaire, QLatin1Char('s'))
{
}

int TQstComponentScrollBar::Clamp(int64_t position) const
{
    // A file may give the bounds reversed: the range is between them either way.
    const int64_t low = std::min<int64_t>(Min, Max);
    // The bounds are sorted because std::clamp is undefined when its low end is above its high
    // end. Both are ints, so the clamped result always fits the cast back.
    const int64_t high = std::max<int64_t>(Min, Max);
    return int(std::clamp(position, low, high));
}

int TQstComponentScrollBar::GetDefaultPosition() const
{
    switch (DefaultKind) {
    case 0: return Min;
    case 1: return Max;
    // Adding in 64 bits avoids overflow when both bounds are large. The division drops the
    // fraction towards zero: 0 and 5 give 2, -3 and 0 give -1.
    case 2: return int((int64_t(Min) + int64_t(Max)) / 2);
    default: return CustomValue;
    }
}

// Takes the position from the cell's value when it is a whole number that fits an int. An empty
// cell, text, or a number such as 7.5 gives CustomValue instead.
int TQstComponentScrollBar::GetPosition(TssSheet& sheet, int col, int row) const
{
    const TssValue* value = sheet.GetValue(col, row);
    if (value && value->IsNumber()) {
        const double x = value->AsNumber();
        // Converting a double outside the range of int is undefined, so the size is tested before
        // the cast. A NaN or an infinity is dropped by the first condition.
        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 2147483648.0)
            return int(x);
    }
    return CustomValue;
}

// Direction 0 steps back, 2 steps forward, and any other value only brings the position into
// range. With bounds 0 and 10 and an increment of 4, a step forward from 8 gives 12 and is held at
// 10; the step back from there gives 6, not 8.
int TQstComponentScrollBar::Step(int position, int direction) const
{
    // The sum is made in 64 bits so that a step near the end of the int range is clamped instead
    // of overflowing.
    int64_t next = position;
    if (direction == 0)
        next -= Increment;
    else if (direction == 2)
        next += Increment;
    return Clamp(next);
}

QString TQstComponentScrollBar::GetHint() const
{
    // The bar has no constraint of its own, so a temporary one is built from its bounds.
    // ValidateText builds the same one, which keeps the hint and the check in agreement.
    TQstEditConstraint range;
    range.Kind = TQstEditConstraint::Integer;
    range.Min = Min;
    range.MinSet = true;
    range.Max = Max;
    range.MaxSet = true;
    return WithCommonLines(*this, range.Describe());
}

bool TQstComponentScrollBar::ValidateText(const QString& text, TssSheet* sheet, int, int, QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    TQstEditConstraint range;
    range.Kind = TQstEditConstraint::Integer;
    range.Min = Min;
    range.MinSet = true;
    range.Max = Max;
    range.MaxSet = true;
    // The text goes in as typed, without the workbook's number reading that the edit uses, and the
    // last argument is false where the edit passes true to let percentages through.
    return range.Validate(text, SettingsOf(sheet), message, false);
}

// Puts the default position in the cell after a designer change. SetProperty calls it even when
// nothing changed, which is what the apply argument filters out, and outside design mode it does
// nothing, so an answer already given is not overwritten.
void TQstComponentScrollBar::ApplyDefaultValue(TssSheet& sheet, int col, int row, bool apply)
{
    if (Questionnaire().Mode() != TQuestionnaire::Design || !apply)
        return;
    // SetInput needs somewhere to report a circular reference. It is not read afterwards, since a
    // plain number refers to no other cell.
    bool circular = false;
    sheet.SetInput(col, row, QString::number(GetDefaultPosition()), circular);
}

void TQstComponentScrollBar::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.AddIntAttribute(QStringLiteral("min"), Min);
    writer.AddIntAttribute(QStringLiteral("max"), Max);
    writer.AddIntAttribute(QStringLiteral("incr"), Increment);
    writer.AddIntAttribute(QStringLiteral("direction"), Direction);
    writer.AddIntAttribute(QStringLiteral("defType"), DefaultKind);
    writer.AddIntAttribute(QStringLiteral("value"), CustomValue);
}

void TQstComponentScrollBar::LoadKindFromXml(const TSAXElement& element)
{
    Min = element.GetAttrInt(QStringLiteral("min"), 0);
    Max = element.GetAttrInt(QStringLiteral("max"), 0);
    Increment = element.GetAttrInt(QStringLiteral("incr"), 0);
    // Any direction other than 0 is stored as 1, the value the Vertical line tests for.
    Direction = uint8_t(element.GetAttrInt(QStringLiteral("direction"), 0) != 0);
    // Without the attribute the default is 2, the middle position. Values outside 0 to 3 are
    // pulled to the nearer end so that they match a case of GetDefaultPosition.
    DefaultKind = uint8_t(std::clamp(element.GetAttrInt(QStringLiteral("defType"), 2), 0, 3));
    CustomValue = element.GetAttrInt(QStringLiteral("value"), 0);
}

// ---- the table

namespace {

template <typename T>
const T& As(const TQstKindComponent& c)
{
    // The table's rows make their own class; a line is only asked of its row's components.
    return static_cast<const T&>(c);
}

template <typename T>
T& As(TQstKindComponent& c)
{
    return static_cast<T&>(c);
}

// Fills only the parts of the record that depend on the component. The owner, index, caption and
// editor are already there, put in by GetProperty.
void Show(TQstPropertyRecord& record, const QString& value, bool visible = true, bool readOnly = false)
{
    record.Value = value;
    record.Visible = visible;
    record.ReadOnly = readOnly;
}

// A numeric constraint's bound, shown while the kind types numbers.
template <bool IsMax>
void GetDecimalBound(const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r)
{
    const auto& e = As<TQstComponentEdit>(c);
    const bool set = IsMax ? e.Constraint.MaxSet : e.Constraint.MinSet;
    const double bound = IsMax ? e.Constraint.Max : e.Constraint.Min;
    // The value is filled in even when the line is hidden; visibility is a separate flag and
    // doesn't clear the bound.
    Show(r, set ? DecimalText(bound, GetGlobalFormatSettings()) : QString(), e.TypesText() && e.Constraint.IsNumeric());
}

template <bool IsMax>
bool SetDecimalBound(TQstKindComponent& c, const QString& value, std::vector<int>&)
{
    TQstEditConstraint& k = As<TQstComponentEdit>(c).Constraint;
    return SetBound(value, IsMax, k.Min, k.MinSet, k.Max, k.MaxSet, ParseDecimal);
}

// The edit constraint's four lines (type, length, maximum, minimum), shown
// only while the kind types its text (a combo with manual input).
template <int Line>
constexpr TQstPropertyLine ConstraintLines[] = {
    {QstText::DataType, TQstPropertyRecord::NumberType,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         const auto& e = As<TQstComponentEdit>(c);
         QString type;
         QstNumberTypeToText(e.Constraint.Kind, type);
         Show(r, type, e.TypesText());
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>& changed) {
         TQstEditConstraint& constraint = As<TQstComponentEdit>(c).Constraint;
         const int kind = QstTextToNumberType(value);
         if (kind == constraint.Kind)
             return false;
         constraint.Kind = uint8_t(kind);
         // The length shows for text and the bounds for numbers, so a new type can change the
         // visibility of all three lines after it. For the combo this gives 6, 7 and 8.
         changed = {Line + 1, Line + 2, Line + 3};
         return true;
     }},
    {QstText::MaxLength, TQstPropertyRecord::Integer,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         const auto& e = As<TQstComponentEdit>(c);
         Show(r, QString::number(e.Constraint.MaxLength), e.TypesText() && !e.Constraint.IsNumeric());
         // Replaces the caption GetProperty has already set, which works only because the getter
         // runs after it.
         if (e.LengthCap() > 0)
             r.Caption = LangTextFmt(QstText::MaxLengthAtMost, e.LengthCap());
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetInt(value, 0, As<TQstComponentEdit>(c).Constraint.MaxLength);
     }},
    {QstText::Maximum, TQstPropertyRecord::Decimal, GetDecimalBound<true>, SetDecimalBound<true>},
    {QstText::Minimum, TQstPropertyRecord::Decimal, GetDecimalBound<false>, SetDecimalBound<false>},
};

// Puts two line tables end to end at compile time. It returns a std::array because a function
// can't return a plain array.
template <size_t A, size_t B>
constexpr std::array<TQstPropertyLine, A + B> Joined(const TQstPropertyLine (&a)[A], const TQstPropertyLine (&b)[B])
{
    std::array<TQstPropertyLine, A + B> lines{};
    for (size_t i = 0; i < A; ++i)
        lines[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        lines[A + i] = b[i];
    return lines;
}

// The first three lines have no setter, which makes them display only: the source belongs to the
// cell, not to the component. These five positions are counted on by ConstraintLines<5> and by the
// list in the last setter, so adding or moving a line means changing both.
constexpr TQstPropertyLine kComboOwnLines[] = {
    {QstText::DataSourceType, TQstPropertyRecord::DataSourceForm,
     [](const TQstKindComponent&, const TQstPropertyPlace& p, TQstPropertyRecord& r) {
         Show(r, QstDataSourceKindToText(SourceForm(CellSource(p.Sheet, p.Col, p.Row))), true, true);
     },},
    {QstText::Items, TQstPropertyRecord::ItemList,
     [](const TQstKindComponent&, const TQstPropertyPlace& p, TQstPropertyRecord& r) {
         const TssDataSource* source = CellSource(p.Sheet, p.Col, p.Row);
         // The list shows only for a fixed list, form 4. For other sources the general data source
         // line below still shows the text.
         Show(r, SourceText(source, p.Sheet, p.Col, p.Row), SourceForm(source) == 4, true);
     },},
    {QstText::DataSource, TQstPropertyRecord::FreeText,
     [](const TQstKindComponent&, const TQstPropertyPlace& p, TQstPropertyRecord& r) {
         Show(r, SourceText(CellSource(p.Sheet, p.Col, p.Row), p.Sheet, p.Col, p.Row), true, true);
     },},
    {QstText::Sort, TQstPropertyRecord::SortOrder,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QstSortOrderToText(As<TQstComponentCombo>(c).SortOrder));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         auto& combo = As<TQstComponentCombo>(c);
         const int order = QstTextToSortOrder(value);
         const bool done = order != combo.SortOrder;
         combo.SortOrder = uint8_t(order);
         return done;
     }},
    {QstText::ManualInput, TQstPropertyRecord::Boolean,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QstBoolToText(As<TQstComponentCombo>(c).ManualInput));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>& changed) {
         const bool done = SetFlag(value, As<TQstComponentCombo>(c).ManualInput);
         if (done)
             changed = {5, 6, 7, 8};
         return done;
     }},
};

constexpr auto kComboLines = Joined(kComboOwnLines, ConstraintLines<5>);

constexpr TQstPropertyLine kCheckBoxLines[] = {
    {QstText::Title, TQstPropertyRecord::FreeText,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, As<TQstComponentCheckBox>(c).Title);
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         QString& title = As<TQstComponentCheckBox>(c).Title;
         const bool done = value != title;
         title = value;
         return done;
     }},
};

constexpr TQstPropertyLine kRadiogroupLines[] = {
    {QstText::Items, TQstPropertyRecord::ItemList,
     [](const TQstKindComponent&, const TQstPropertyPlace& p, TQstPropertyRecord& r) {
         Show(r, SourceText(CellSource(p.Sheet, p.Col, p.Row), p.Sheet, p.Col, p.Row), true, true);
     },},
    {QstText::Columns, TQstPropertyRecord::Integer,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QString::number(As<TQstComponentRadiogroup>(c).Columns));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         // The smallest number that can be typed is 1. A file without the attribute gives 0, and
         // that value can't be typed back once it has been changed.
         return SetInt(value, 1, As<TQstComponentRadiogroup>(c).Columns);
     }},
};

constexpr TQstPropertyLine kControlLines[] = {
    {QstText::Answer, TQstPropertyRecord::Boolean,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QstBoolToText(As<TQstComponentControl>(c).PartOfAnswer));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetFlag(value, As<TQstComponentControl>(c).PartOfAnswer);
     }},
    {QstText::MaxLength, TQstPropertyRecord::Integer,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QString::number(As<TQstComponentControl>(c).MaxLength));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetInt(value, 1, As<TQstComponentControl>(c).MaxLength);
     }},
};

// A date's or a time's bound from its designer text.
bool SetDateBound(TQstKindComponent& c, const QString& text, bool isMax)
{
    auto& d = As<TQstComponentDate>(c);
    const bool time = d.IsTime();
    const auto parse = [time](const QString& t, double& value) {
        TDateTime v = 0;
        const bool ok = time ? TryStrToTime(t.trimmed(), v, GetGlobalFormatSettings())
                             : TryStrToDate(t.trimmed(), v, GetGlobalFormatSettings());
        // Assigned even when parsing failed; SetBound ignores the value in that case.
        value = v;
        return ok;
    };
    return SetBound(text, isMax, d.Min, d.MinSet, d.Max, d.MaxSet, parse);
}

template <bool IsMax>
void GetDateBound(const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r)
{
    const auto& d = As<TQstComponentDate>(c);
    const bool set = IsMax ? d.MaxSet : d.MinSet;
    Show(r, set ? d.BoundText(IsMax ? d.Max : d.Min, GetGlobalFormatSettings()) : QString());
}

constexpr TQstPropertyLine kDateLines[] = {
    {QstText::MaximumDate, TQstPropertyRecord::DateValue, GetDateBound<true>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) { return SetDateBound(c, value, true); }},
    {QstText::MinimumDate, TQstPropertyRecord::DateValue, GetDateBound<false>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) { return SetDateBound(c, value, false); }},
};

// Borrows the date functions, which tell a time by IsTime(). It picks them by position, so the
// maximum has to stay first and the minimum second in kDateLines.
constexpr TQstPropertyLine kTimeLines[] = {
    {QstText::MaximumTime, TQstPropertyRecord::TimeValue, kDateLines[0].Get, kDateLines[0].Set},
    {QstText::MinimumTime, TQstPropertyRecord::TimeValue, kDateLines[1].Get, kDateLines[1].Set},
};

constexpr TQstPropertyLine kHyperlinkLines[] = {
    // The formula of the cell's link, shown only: the link is the cell's.
    {QstText::KindHyperlink, TQstPropertyRecord::FreeText,
     [](const TQstKindComponent&, const TQstPropertyPlace& p, TQstPropertyRecord& r) {
         QString text;
         // The text stays empty without a sheet, without a link, or when the link has no formula.
         if (p.Sheet) {
             const TssCell cell(p.Sheet, p.Col, p.Row);
             if (const TssHyperlink* link = cell.GetHyperlink(); link && link->Formula())
                 text = u'=' + link->ToText(cell);
         }
         Show(r, text, true, true);
     }},
};

// An attachment's flag line.
template <bool TQstComponentAttachment::*Field>
void GetAttachmentFlag(const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r)
{
    Show(r, QstBoolToText(As<TQstComponentAttachment>(c).*Field));
}

template <bool TQstComponentAttachment::*Field>
bool SetAttachmentFlag(TQstKindComponent& c, const QString& value, std::vector<int>&)
{
    return SetFlag(value, As<TQstComponentAttachment>(c).*Field);
}

// The lines of an image drawn in place of the icon, shown only while it is.
void GetImageFlag(const TQstKindComponent& c, bool value, TQstPropertyRecord& r)
{
    Show(r, QstBoolToText(value), As<TQstComponentAttachment>(c).DrawImageInsteadOfIcon);
}

// The setters below name other lines by position: 2 and 3 are the file type and size, 6 and 7 the
// two image lines. Inserting or moving a line means adjusting those lists.
constexpr TQstPropertyLine kAttachmentLines[] = {
    {QstText::ReadOnly, TQstPropertyRecord::Boolean, GetAttachmentFlag<&TQstComponentAttachment::ReadOnly>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>& changed) {
         const bool done = SetFlag(value, As<TQstComponentAttachment>(c).ReadOnly);
         // The file type and the size show only for a file the respondent gives.
         if (done)
             changed = {2, 3};
         return done;
     }},
    {QstText::Answer, TQstPropertyRecord::Boolean, GetAttachmentFlag<&TQstComponentAttachment::PartOfAnswer>,
     SetAttachmentFlag<&TQstComponentAttachment::PartOfAnswer>},
    {QstText::FileType, TQstPropertyRecord::FileFilter,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         const auto& a = As<TQstComponentAttachment>(c);
         Show(r, a.FileFilter, !a.ReadOnly);
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         QString& filter = As<TQstComponentAttachment>(c).FileFilter;
         const bool done = value != filter;
         filter = value;
         return done;
     }},
    {QstText::MaxFileSize, TQstPropertyRecord::Decimal,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         const auto& a = As<TQstComponentAttachment>(c);
         Show(r, DecimalText(a.MaxSize, GetGlobalFormatSettings()), !a.ReadOnly);
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         double size = 0;
         double& field = As<TQstComponentAttachment>(c).MaxSize;
         // Infinity and NaN are refused as well as negative sizes; a NaN would otherwise pass,
         // since comparing it with 0 or with the field is false.
         if (!ParseDecimal(value, size) || !std::isfinite(size) || size < 0 || size == field)
             return false;
         field = size;
         return true;
     }},
    // Yes shows the save icon.
    {QstText::SaveIcon, TQstPropertyRecord::Boolean,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QstBoolToText(!As<TQstComponentAttachment>(c).NoSaveIcon));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         bool& noSaveIcon = As<TQstComponentAttachment>(c).NoSaveIcon;
         // The line shows the opposite of the stored flag, so the change is made on an inverted
         // copy. With NoSaveIcon false the copy is true; a typed no turns it false, and NoSaveIcon
         // becomes true.
         bool shown = !noSaveIcon;
         const bool done = SetFlag(value, shown);
         noSaveIcon = !shown;
         return done;
     }},
    {QstText::DisplayImage, TQstPropertyRecord::Boolean,
     GetAttachmentFlag<&TQstComponentAttachment::DrawImageInsteadOfIcon>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>& changed) {
         const bool done = SetFlag(value, As<TQstComponentAttachment>(c).DrawImageInsteadOfIcon);
         // The proportion and stretch lines are visible only while the image is drawn, so both are
         // refreshed when this flag flips.
         if (done)
             changed = {6, 7};
         return done;
     }},
    {QstText::KeepProportions, TQstPropertyRecord::Boolean,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         GetImageFlag(c, As<TQstComponentAttachment>(c).KeepImageProportion, r);
     },
     SetAttachmentFlag<&TQstComponentAttachment::KeepImageProportion>},
    {QstText::StretchImage, TQstPropertyRecord::Boolean,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         GetImageFlag(c, As<TQstComponentAttachment>(c).Stretch, r);
     },
     SetAttachmentFlag<&TQstComponentAttachment::Stretch>},
};

// A scroll bar's whole-number line: `accept` says whether the parsed value may replace the field.
template <int TQstComponentScrollBar::*Field>
bool SetScrollNumber(TQstKindComponent& c, const QString& text, bool (*accept)(const TQstComponentScrollBar&, int))
{
    auto& bar = As<TQstComponentScrollBar>(c);
    int value = 0;
    // The tests run in this order so that accept sees only a parsed number. All three failures
    // leave the field as it was.
    if (!TryStrToInt(text.trimmed(), value) || !accept(bar, value) || value == bar.*Field)
        return false;
    bar.*Field = value;
    return true;
}

template <int TQstComponentScrollBar::*Field>
void GetScrollNumber(const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r)
{
    Show(r, QString::number(As<TQstComponentScrollBar>(c).*Field));
}

constexpr TQstPropertyLine kScrollBarLines[] = {
    {QstText::Minimum, TQstPropertyRecord::Integer, GetScrollNumber<&TQstComponentScrollBar::Min>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetScrollNumber<&TQstComponentScrollBar::Min>(
             c, value, [](const TQstComponentScrollBar& b, int v) { return v < b.Max; });
     }},
    {QstText::Maximum, TQstPropertyRecord::Integer, GetScrollNumber<&TQstComponentScrollBar::Max>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetScrollNumber<&TQstComponentScrollBar::Max>(
             c, value, [](const TQstComponentScrollBar& b, int v) { return v > b.Min; });
     }},
    {QstText::Increment, TQstPropertyRecord::Integer, GetScrollNumber<&TQstComponentScrollBar::Increment>,
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetScrollNumber<&TQstComponentScrollBar::Increment>(
             c, value, [](const TQstComponentScrollBar& b, int v) {
                 // A step must be at least 1 and no longer than the whole range, so 0..10 allows 1
                 // to 10. The subtraction is done in 64 bits because the span of two ints may not
                 // fit an int.
                 return v >= 1 && int64_t(v) <= int64_t(b.Max) - int64_t(b.Min);
             });
     }},
    {QstText::DefaultValue, TQstPropertyRecord::ScrollDefault,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QstScrollPositionToText(As<TQstComponentScrollBar>(c).DefaultKind));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>& changed) {
         auto& bar = As<TQstComponentScrollBar>(c);
         const int kind = QstTextToScrollPosition(value);
         const bool done = kind != bar.DefaultKind;
         bar.DefaultKind = uint8_t(kind);
         if (done)
             changed = {4};
         return done;
     }},
    {QstText::CustomValue, TQstPropertyRecord::Integer,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         const auto& bar = As<TQstComponentScrollBar>(c);
         Show(r, QString::number(bar.CustomValue), bar.DefaultKind == 3);
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         return SetScrollNumber<&TQstComponentScrollBar::CustomValue>(
             c, value, [](const TQstComponentScrollBar& b, int v) {
                 // The custom value can be set only while it is the chosen default, the same
                 // condition that makes its line visible, and both bounds are allowed.
                 return b.DefaultKind == 3 && v >= b.Min && v <= b.Max;
             });
     }},
    {QstText::Vertical, TQstPropertyRecord::Boolean,
     [](const TQstKindComponent& c, const TQstPropertyPlace&, TQstPropertyRecord& r) {
         Show(r, QstBoolToText(As<TQstComponentScrollBar>(c).Direction == 1));
     },
     [](TQstKindComponent& c, const QString& value, std::vector<int>&) {
         auto& bar = As<TQstComponentScrollBar>(c);
         bool vertical = bar.Direction == 1;
         const bool done = SetFlag(value, vertical);
         bar.Direction = vertical ? 1 : 0;
         return done;
     }},
};

template <typename T>
TQstComponentDefinition* Make(TQuestionnaire* questionnaire)
{
    return new T(questionnaire);
}

using E = TssEditorKind;
using L = TQstPropertyLine;
// The rows are found by their letter, so each letter must be unique and equal to the one the class
// passes to its constructor; a mismatch would pair an object with another kind's lines, and their
// casts would then be wrong.
constexpr TQstComponentKind kKinds[] = {
    // code, class, name, editor, value kind, can be mandatory, designer lines, maker
    {u'e', "TQstComponentEdit", QstText::KindEdit, E::Text, 0, true, ConstraintLines<0>, Make<TQstComponentEdit>},
    {u'c', "TQstComponentCombo", QstText::KindCombo, E::DropDownList, 0, true, kComboLines, Make<TQstComponentCombo>},
    {u'k', "TQstComponentCheckBox", QstText::KindCheckBox, E::CheckBox, 0, true, kCheckBoxLines,
     Make<TQstComponentCheckBox>},
    {u'r', "TQstComponentRadiogroup", QstText::KindRadiogroup, E::RadioGroup, 0, true, kRadiogroupLines,
     Make<TQstComponentRadiogroup>},
    {u'o', "TQstComponentControl", QstText::KindControl, E::NotEditable, 0, false, kControlLines,
     Make<TQstComponentControl>},
    {u'd', "TQstComponentDate", QstText::KindDate, E::Date, 3, true, kDateLines, Make<TQstComponentDate>},
    {u't', "TQstComponentTime", QstText::KindTime, E::Time, 4, true, kTimeLines, Make<TQstComponentTime>},
    {u'h', "TQstComponentHyperlink", QstText::KindHyperlink, E::Hyperlink, 0, false, kHyperlinkLines,
     Make<TQstComponentHyperlink>},
    {u'a', "TQstComponentAttachment", QstText::KindAttachment, E::Attachment, 0, true, kAttachmentLines,
     Make<TQstComponentAttachment>},
    {u's', "TQstComponentScrollBar", QstText::KindScrollBar, E::ScrollBar, 1, false, kScrollBarLines,
     Make<TQstComponentScrollBar>},
};

} // namespace

std::span<const TQstComponentKind> QstComponentKinds() { return kKinds; }

// Searches the fixed table, not the registry, so clearing the registry doesn't affect it. An
// unknown letter throws, and since constructors call this first, a component without a row is
// never built.
const TQstComponentKind& QstComponentKind(QChar typeChar)
{
    for (const TQstComponentKind& kind : kKinds)
        if (kind.TypeChar == typeChar)
            return kind;
    throw Exception(LangTextFmt(QstText::UnknownComponentType, QString(typeChar)));
}

// Hands on to the second constructor so that one lookup serves both the base class's name and the
// stored kind.
TQstKindComponent::TQstKindComponent(TQuestionnaire* questionnaire, QChar typeChar)
    : TQstKindComponent(questionnaire, QstComponentKind(typeChar))
{
}

TQstKindComponent::TQstKindComponent(TQuestionnaire* questionnaire, const TQstComponentKind& kind)
    : TQstComponentDefinition(questionnaire, QLatin1String(kind.ClassName)), m_kind(kind)
{
}

QString TQstKindComponent::GetKindName() const { return LangText(m_kind.Name); }

void TQstKindComponent::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    // Has to come before the table access, since an index past the kind's last line would read
    // outside the table.
    CheckPropertyIndex(index, "GetProperty");
    const TQstPropertyLine& line = m_kind.Properties[size_t(index - BasePropertyCount)];
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    record.Caption = LangText(line.Caption);
    record.Editor = line.Editor;
    // Runs last because a getter may replace what was just set, as the maximum length line does
    // with its caption.
    line.Get(*this, TQstPropertyPlace{sheet, col, row}, record);
}

// Applies a designer edit and returns whether anything changed. Refused text, an unchanged value
// and a line without a setter all give false, with no separate error.
bool TQstKindComponent::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                    std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    // Emptied before the setter runs, because whatever is in the list afterwards is shifted;
    // indexes left from an earlier call would be moved along with the new ones.
    changed.clear();
    const TQstPropertyLine& line = m_kind.Properties[size_t(record.Index - BasePropertyCount)];
    // A line without a setter is shown only.
    const bool done = line.Set && line.Set(*this, record.Value, changed);
    // Setters number lines within their own table, while callers count the base lines too. The
    // attachment's read-only line reports 2 and 3, which leave here as BasePropertyCount + 2 and +
    // 3.
    for (int& other : changed)
        other += BasePropertyCount;
    // The view repaints the cell from the changed list it is given.
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- registry

namespace QstComponentRegistry {
// A second registration for the same letter replaces the first, so a replacement for a standard
// kind has to be registered after RegisterStandardKinds.
void RegisterComponentClass(QChar typeChar, TQstComponentFactory factory) { Registry().insert(typeChar, std::move(factory)); }

void RegisterStandardKinds()
{
    for (const TQstComponentKind& kind : kKinds)
        RegisterComponentClass(kind.TypeChar, kind.Make);
}

// After this CreateComponent throws for every code until kinds are registered again.
void Clear() { Registry().clear(); }

bool IsRegistered(QChar typeChar) { return Registry().contains(typeChar); }

TQstComponentDefinition* CreateComponent(const QString& code, TQuestionnaire* questionnaire)
{
    // A code is exactly one character: an empty or longer one is treated as unknown without a
    // lookup. The const iterators keep the hash from detaching, so comparing with constEnd() stays
    // valid.
    const auto it = code.size() == 1 ? Registry().constFind(code[0]) : Registry().constEnd();
    // The code comes from the caller at any length, so the message quotes no more than its first
    // 40 characters.
    if (it == Registry().constEnd())
        throw Exception(LangTextFmt(QstText::UnknownComponentType, code.left(40)));
    return it.value()(questionnaire);
}
} // namespace QstComponentRegistry
