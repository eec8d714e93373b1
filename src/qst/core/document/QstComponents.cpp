#include "qst/core/document/QstComponents.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXMLWriter.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// The settings texts of a sheet's workbook are read with; the user's without one.
TFormatSettings SettingsOf(const TssSheet* sheet)
{
    return sheet && sheet->Workbook() ? sheet->Workbook()->FormatSettings() : GetGlobalFormatSettings();
}

QString DecimalText(double value, const TFormatSettings& settings)
{
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('.'), settings.DecimalSeparator);
}

void Visible(TQstPropertyRecord& record, const TLanguageStrings& caption, uint8_t editor, const QString& value,
             bool visible = true, bool readOnly = false)
{
    record.Caption = LangText(caption);
    record.Editor = editor;
    record.Value = value;
    record.Visible = visible;
    record.ReadOnly = readOnly;
}

// A bound of an edit constraint, a date or a time from its designer text:
// empty removes it, and a maximum stays above a present minimum (and the
// other way round). False when nothing changes.
bool SetBound(const QString& text, bool isMax, double& min, bool& minSet, double& max, bool& maxSet,
              const std::function<bool(const QString&, double&)>& parse)
{
    double& bound = isMax ? max : min;
    bool& set = isMax ? maxSet : minSet;
    if (text.trimmed().isEmpty()) {
        if (!set)
            return false;
        set = false;
        return true;
    }
    double value = 0;
    if (!parse(text, value))
        return false;
    if (isMax ? (minSet && value <= min) : (maxSet && value >= max))
        return false;
    if (set && value == bound)
        return false;
    bound = value;
    set = true;
    return true;
}

bool ParseDecimal(const QString& text, double& value) { return TryTextToFloatFmt(text.trimmed(), value, GetGlobalFormatSettings()); }

bool SetInt(const QString& text, int minimum, int& field)
{
    int value = 0;
    if (!TryStrToInt(text.trimmed(), value) || value < minimum || value == field)
        return false;
    field = value;
    return true;
}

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
    return sheet ? TssCell(sheet, col, row).GetDataSource() : nullptr;
}

bool InItems(const TssDataSource& source, const QString& text)
{
    return source.Items().contains(text, Qt::CaseInsensitive);
}

QString SourceText(const TssDataSource* source, TssSheet* sheet, int col, int row)
{
    if (!source || !sheet)
        return QString();
    return source->GetSourceText(TssCell(sheet, col, row), GetGlobalFormatSettings(), sheet->Workbook()->GetFormulaLanguage());
}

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
    static QHash<QChar, TQstComponentFactory> registry;
    return registry;
}

template <typename T>
void Register()
{
    QstComponentRegistry::RegisterComponentClass(T::StaticTypeChar(),
                                                 [](TQuestionnaire* q) -> TQstComponentDefinition* { return new T(q); });
}
} // namespace

// ---- edit

TQstComponentEdit::TQstComponentEdit(TQuestionnaire* questionnaire, const QString& className)
    : TQstComponentDefinition(questionnaire, className)
{
}

QString TQstComponentEdit::GetKindName() const { return LangText(QstText::KindEdit); }

QString TQstComponentEdit::GetHint() const { return WithCommonLines(*this, Constraint.Describe()); }

bool TQstComponentEdit::ValidateWithConstraint(const QString& text, TssSheet* sheet, QString& message) const
{
    // Percentages pass as numbers, as the cell would store them.
    return Constraint.Validate(text, SettingsOf(sheet), message, true);
}

bool TQstComponentEdit::ValidateText(const QString& text, TssSheet* sheet, int, int, QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    return ValidateWithConstraint(text, sheet, message);
}

void TQstComponentEdit::SaveToXml(TSimpleXMLWriter& writer) const { Constraint.SaveToXml(writer); }

void TQstComponentEdit::LoadKindFromXml(const TSAXElement& element) { Constraint.LoadFromXml(&element); }

void TQstComponentEdit::GetConstraintProperty(int first, int index, bool manual, int lengthCap,
                                              TQstPropertyRecord& record) const
{
    const bool numeric = Constraint.IsNumeric();
    const TFormatSettings settings = GetGlobalFormatSettings();
    switch (index - first) {
    case 0: {
        QString type;
        QstNumberTypeToText(Constraint.Kind, type);
        Visible(record, QstText::DataType, TQstPropertyRecord::NumberType, type, manual);
        return;
    }
    case 1:
        Visible(record, QstText::MaxLength, TQstPropertyRecord::Integer, QString::number(Constraint.MaxLength),
                manual && !numeric);
        if (lengthCap > 0)
            record.Caption = LangTextFmt(QstText::MaxLengthAtMost, lengthCap);
        return;
    case 2:
        Visible(record, QstText::Maximum, TQstPropertyRecord::Decimal,
                Constraint.MaxSet ? DecimalText(Constraint.Max, settings) : QString(), manual && numeric);
        return;
    default:
        Visible(record, QstText::Minimum, TQstPropertyRecord::Decimal,
                Constraint.MinSet ? DecimalText(Constraint.Min, settings) : QString(), manual && numeric);
        return;
    }
}

bool TQstComponentEdit::SetConstraintProperty(int first, const TQstPropertyRecord& record, int,
                                              std::vector<int>& changed)
{
    TQstEditConstraint& c = Constraint;
    switch (record.Index - first) {
    case 0: {
        const int kind = QstTextToNumberType(record.Value);
        if (kind == c.Kind)
            return false;
        c.Kind = uint8_t(kind);
        changed = {first + 1, first + 2, first + 3};
        return true;
    }
    case 1:
        return SetInt(record.Value, 0, c.MaxLength);
    case 2:
        return SetBound(record.Value, true, c.Min, c.MinSet, c.Max, c.MaxSet, ParseDecimal);
    default:
        return SetBound(record.Value, false, c.Min, c.MinSet, c.Max, c.MaxSet, ParseDecimal);
    }
}

void TQstComponentEdit::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    GetConstraintProperty(BasePropertyCount, index, true, 0, record);
}

bool TQstComponentEdit::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                    std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    const bool done = SetConstraintProperty(BasePropertyCount, record, 0, changed);
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- combo

TQstComponentCombo::TQstComponentCombo(TQuestionnaire* questionnaire) : TQstComponentEdit(questionnaire, StaticClassName())
{
}

QString TQstComponentCombo::GetKindName() const { return LangText(QstText::KindCombo); }

QString TQstComponentCombo::GetHint() const
{
    return WithCommonLines(*this, ManualInput ? Constraint.Describe() : QString());
}

bool TQstComponentCombo::ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    if (ManualInput)
        return ValidateWithConstraint(text, sheet, message);
    const TssDataSource* source = CellSource(sheet, col, row);
    if (source && source->Kind() != TssDataSourceKind::FixedList)
        return true;
    // A cell the file left without its list of choices accepts none of them.
    if (source && InItems(*source, text))
        return true;
    message = LangTextFmt(QstText::NotInList, text, GetDisplayText());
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
    SortOrder = uint8_t(std::clamp(element.GetAttrInt(QStringLiteral("sort"), 0), 0, 2));
    Constraint.LoadFromXml(&element);
}

void TQstComponentCombo::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    const TssDataSource* source = CellSource(sheet, col, row);
    const QString text = SourceText(source, sheet, col, row);
    switch (index - BasePropertyCount) {
    case 0:
        return Visible(record, QstText::DataSourceType, TQstPropertyRecord::DataSourceForm,
                       QstDataSourceKindToText(SourceForm(source)), true, true);
    case 1:
        return Visible(record, QstText::Items, TQstPropertyRecord::ItemList, text, SourceForm(source) == 4, true);
    case 2:
        return Visible(record, QstText::DataSource, TQstPropertyRecord::FreeText, text, true, true);
    case 3:
        return Visible(record, QstText::Sort, TQstPropertyRecord::SortOrder, QstSortOrderToText(SortOrder));
    case 4:
        return Visible(record, QstText::ManualInput, TQstPropertyRecord::Boolean, QstBoolToText(ManualInput));
    default:
        return GetConstraintProperty(BasePropertyCount + 5, index, ManualInput, MaxLengthCap, record);
    }
}

bool TQstComponentCombo::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                     std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    bool done = false;
    switch (record.Index - BasePropertyCount) {
    case 0:
    case 1:
    case 2:
        break;
    case 3: {
        const int order = QstTextToSortOrder(record.Value);
        done = order != SortOrder;
        SortOrder = uint8_t(order);
        break;
    }
    case 4:
        done = SetFlag(record.Value, ManualInput);
        if (done)
            for (int i = 5; i <= 8; ++i)
                changed.push_back(BasePropertyCount + i);
        break;
    default:
        done = SetConstraintProperty(BasePropertyCount + 5, record, MaxLengthCap, changed);
        break;
    }
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- check box

TQstComponentCheckBox::TQstComponentCheckBox(TQuestionnaire* questionnaire)
    : TQstComponentDefinition(questionnaire, StaticClassName())
{
}

QString TQstComponentCheckBox::GetKindName() const { return LangText(QstText::KindCheckBox); }

void TQstComponentCheckBox::SaveToXml(TSimpleXMLWriter& writer) const
{
    if (!Title.isEmpty())
        writer.AddText(Title);
}

void TQstComponentCheckBox::LoadKindFromXml(const TSAXElement& element) { Title = element.Text(); }

void TQstComponentCheckBox::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    Visible(record, QstText::Title, TQstPropertyRecord::FreeText, Title);
}

bool TQstComponentCheckBox::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                        std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    const bool done = record.Value != Title;
    Title = record.Value;
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- radio group

TQstComponentRadiogroup::TQstComponentRadiogroup(TQuestionnaire* questionnaire)
    : TQstComponentDefinition(questionnaire, StaticClassName())
{
}

QString TQstComponentRadiogroup::GetKindName() const { return LangText(QstText::KindRadiogroup); }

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
    message = LangTextFmt(QstText::NotInList, text, GetDisplayText());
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

void TQstComponentRadiogroup::GetProperty(TssSheet* sheet, int col, int row, int index,
                                          TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    if (index == BasePropertyCount)
        Visible(record, QstText::Items, TQstPropertyRecord::ItemList,
                SourceText(CellSource(sheet, col, row), sheet, col, row), true, true);
    else
        Visible(record, QstText::Columns, TQstPropertyRecord::Integer, QString::number(Columns));
}

bool TQstComponentRadiogroup::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                          std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    const bool done = record.Index == BasePropertyCount + 1 && SetInt(record.Value, 1, Columns);
    // The view repaints the cell from the changed list it is given.
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- control

TQstComponentControl::TQstComponentControl(TQuestionnaire* questionnaire)
    : TQstComponentDefinition(questionnaire, StaticClassName())
{
}

QString TQstComponentControl::GetKindName() const { return LangText(QstText::KindControl); }

TssEditorKind TQstComponentControl::GetCellKind() const
{
    return Questionnaire().Mode() == TQuestionnaire::Design ? TssEditorKind::Text : TssEditorKind::NotEditable;
}

QString TQstComponentControl::GetHint() const { return WithCommonLines(*this, LangText(QstText::ControlHint)); }

bool TQstComponentControl::ValidateText(const QString& text, TssSheet*, int, int, QString& message) const
{
    message.clear();
    if (MaxLength > 0 && text.size() > MaxLength) {
        message = LangTextFmt(QstText::ControlTooLong, text, MaxLength);
        return false;
    }
    return true;
}

void TQstComponentControl::SaveToXml(TSimpleXMLWriter& writer) const
{
    writer.AddBoolAttribute(QStringLiteral("send"), PartOfAnswer);
    if (MaxLength != 250)
        writer.AddIntAttribute(QStringLiteral("maxlength"), MaxLength);
}

void TQstComponentControl::LoadKindFromXml(const TSAXElement& element)
{
    PartOfAnswer = element.GetAttrBool(QStringLiteral("send"), false);
    MaxLength = element.GetAttrInt(QStringLiteral("maxlength"), 250);
}

void TQstComponentControl::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    if (index == BasePropertyCount)
        Visible(record, QstText::Answer, TQstPropertyRecord::Boolean, QstBoolToText(PartOfAnswer));
    else
        Visible(record, QstText::MaxLength, TQstPropertyRecord::Integer, QString::number(MaxLength));
}

bool TQstComponentControl::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                       std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    const bool done = record.Index == BasePropertyCount ? SetFlag(record.Value, PartOfAnswer)
                                                        : SetInt(record.Value, 1, MaxLength);
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- date and time

TQstComponentDate::TQstComponentDate(TQuestionnaire* questionnaire, const QString& className)
    : TQstComponentDefinition(questionnaire, className)
{
}

QString TQstComponentDate::GetKindName() const { return LangText(QstText::KindDate); }

QString TQstComponentDate::BoundText(double value, const TFormatSettings& settings) const
{
    return IsTime() ? TimeToStr(value, settings) : DateToStr(value, settings);
}

QString TQstComponentDate::GetHint() const
{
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

bool TQstComponentDate::ValidateText(const QString& text, TssSheet* sheet, int, int, QString& message) const
{
    message.clear();
    if (text.isNull())
        return true;
    const TFormatSettings settings = SettingsOf(sheet);
    const bool time = IsTime();
    TDateTime value = 0;
    bool valid = TryTextToDateTime(text.trimmed(), value, settings) && std::isfinite(value);
    double compared = 0;
    if (valid) {
        compared = time ? value - std::floor(value) : std::floor(value);
        // A date with a time of day is no date.
        if (!time && value != std::floor(value))
            valid = false;
    }
    if (!valid)
        message = LangTextFmt(time ? QstText::TimeInvalid : QstText::DateInvalid, text);
    QString bounds;
    if (MinSet && MaxSet) {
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
    return message.isEmpty();
}

void TQstComponentDate::SaveToXml(TSimpleXMLWriter& writer) const
{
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

void TQstComponentDate::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    const TFormatSettings settings = GetGlobalFormatSettings();
    const bool time = IsTime();
    const uint8_t editor = time ? TQstPropertyRecord::TimeValue : TQstPropertyRecord::DateValue;
    if (index == BasePropertyCount)
        Visible(record, time ? QstText::MaximumTime : QstText::MaximumDate, editor,
                MaxSet ? BoundText(Max, settings) : QString());
    else
        Visible(record, time ? QstText::MinimumTime : QstText::MinimumDate, editor,
                MinSet ? BoundText(Min, settings) : QString());
}

bool TQstComponentDate::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                    std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    const bool time = IsTime();
    const auto parse = [time](const QString& text, double& value) {
        TDateTime v = 0;
        const bool ok = time ? TryStrToTime(text.trimmed(), v, GetGlobalFormatSettings())
                             : TryStrToDate(text.trimmed(), v, GetGlobalFormatSettings());
        value = v;
        return ok;
    };
    const bool done = SetBound(record.Value, record.Index == BasePropertyCount, Min, MinSet, Max, MaxSet, parse);
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

TQstComponentTime::TQstComponentTime(TQuestionnaire* questionnaire) : TQstComponentDate(questionnaire, StaticClassName())
{
}

QString TQstComponentTime::GetKindName() const { return LangText(QstText::KindTime); }

// ---- hyperlink

TQstComponentHyperlink::TQstComponentHyperlink(TQuestionnaire* questionnaire)
    : TQstComponentDefinition(questionnaire, StaticClassName())
{
    SetCustomizable(false);
}

QString TQstComponentHyperlink::GetKindName() const { return LangText(QstText::KindHyperlink); }

void TQstComponentHyperlink::GetProperty(TssSheet* sheet, int col, int row, int index,
                                         TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    // The link's formula text is shown once links are read with their cells.
    Visible(record, QstText::KindHyperlink, TQstPropertyRecord::FreeText, QString(), true, true);
}

// ---- attachment

TQstComponentAttachment::TQstComponentAttachment(TQuestionnaire* questionnaire)
    : TQstComponentDefinition(questionnaire, StaticClassName())
{
}

QString TQstComponentAttachment::GetKindName() const { return LangText(QstText::KindAttachment); }

// ---- scroll bar

TQstComponentScrollBar::TQstComponentScrollBar(TQuestionnaire* questionnaire)
    : TQstComponentDefinition(questionnaire, StaticClassName())
{
}

QString TQstComponentScrollBar::GetKindName() const { return LangText(QstText::KindScrollBar); }

int TQstComponentScrollBar::Clamp(int64_t position) const
{
    // A file may give the bounds reversed: the range is between them either way.
    const int64_t low = std::min<int64_t>(Min, Max);
    const int64_t high = std::max<int64_t>(Min, Max);
    return int(std::clamp(position, low, high));
}

int TQstComponentScrollBar::GetDefaultPosition() const
{
    switch (DefaultKind) {
    case 0: return Min;
    case 1: return Max;
    case 2: return int((int64_t(Min) + int64_t(Max)) / 2);
    default: return CustomValue;
    }
}

int TQstComponentScrollBar::GetPosition(TssSheet& sheet, int col, int row) const
{
    const TssValue* value = sheet.GetValue(col, row);
    if (value && value->IsNumber()) {
        const double x = value->AsNumber();
        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 2147483648.0)
            return int(x);
    }
    return CustomValue;
}

int TQstComponentScrollBar::Step(int position, int direction) const
{
    int64_t next = position;
    if (direction == 0)
        next -= Increment;
    else if (direction == 2)
        next += Increment;
    return Clamp(next);
}

QString TQstComponentScrollBar::GetHint() const
{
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
    return range.Validate(text, SettingsOf(sheet), message, false);
}

void TQstComponentScrollBar::ApplyDefaultValue(TssSheet& sheet, int col, int row, bool apply)
{
    if (Questionnaire().Mode() != TQuestionnaire::Design || !apply)
        return;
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
    Direction = uint8_t(element.GetAttrInt(QStringLiteral("direction"), 0) != 0);
    DefaultKind = uint8_t(std::clamp(element.GetAttrInt(QStringLiteral("defType"), 2), 0, 3));
    CustomValue = element.GetAttrInt(QStringLiteral("value"), 0);
}

void TQstComponentScrollBar::GetProperty(TssSheet* sheet, int col, int row, int index,
                                         TQstPropertyRecord& record) const
{
    if (index < BasePropertyCount)
        return TQstComponentDefinition::GetProperty(sheet, col, row, index, record);
    CheckPropertyIndex(index, "GetProperty");
    record.Owner = TQstPropertyRecord::Component;
    record.Index = index;
    switch (index - BasePropertyCount) {
    case 0: return Visible(record, QstText::Minimum, TQstPropertyRecord::Integer, QString::number(Min));
    case 1: return Visible(record, QstText::Maximum, TQstPropertyRecord::Integer, QString::number(Max));
    case 2: return Visible(record, QstText::Increment, TQstPropertyRecord::Integer, QString::number(Increment));
    case 3:
        return Visible(record, QstText::DefaultValue, TQstPropertyRecord::ScrollDefault,
                       QstScrollPositionToText(DefaultKind));
    case 4:
        return Visible(record, QstText::CustomValue, TQstPropertyRecord::Integer, QString::number(CustomValue),
                       DefaultKind == 3);
    default:
        return Visible(record, QstText::Vertical, TQstPropertyRecord::Boolean, QstBoolToText(Direction == 1));
    }
}

bool TQstComponentScrollBar::SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                                         std::vector<int>& changed)
{
    if (record.Index < BasePropertyCount)
        return TQstComponentDefinition::SetProperty(sheet, col, row, record, changed);
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    int value = 0;
    const bool parsed = TryStrToInt(record.Value.trimmed(), value);
    bool done = false;
    switch (record.Index - BasePropertyCount) {
    case 0:
        done = parsed && value < Max && value != Min;
        if (done)
            Min = value;
        break;
    case 1:
        done = parsed && value > Min && value != Max;
        if (done)
            Max = value;
        break;
    case 2:
        done = parsed && value >= 1 && int64_t(value) <= int64_t(Max) - int64_t(Min) && value != Increment;
        if (done)
            Increment = value;
        break;
    case 3: {
        const int kind = QstTextToScrollPosition(record.Value);
        done = kind != DefaultKind;
        DefaultKind = uint8_t(kind);
        if (done)
            changed.push_back(BasePropertyCount + 4);
        break;
    }
    case 4:
        done = parsed && DefaultKind == 3 && value >= Min && value <= Max && value != CustomValue;
        if (done)
            CustomValue = value;
        break;
    default: {
        bool vertical = Direction == 1;
        done = SetFlag(record.Value, vertical);
        Direction = vertical ? 1 : 0;
        break;
    }
    }
    if (sheet)
        ApplyDefaultValue(*sheet, col, row, done);
    return done;
}

// ---- registry

namespace QstComponentRegistry {
void RegisterComponentClass(QChar typeChar, TQstComponentFactory factory) { Registry().insert(typeChar, std::move(factory)); }

void RegisterStandardKinds()
{
    Register<TQstComponentEdit>();
    Register<TQstComponentCombo>();
    Register<TQstComponentCheckBox>();
    Register<TQstComponentRadiogroup>();
    Register<TQstComponentControl>();
    Register<TQstComponentDate>();
    Register<TQstComponentTime>();
    Register<TQstComponentHyperlink>();
    Register<TQstComponentAttachment>();
    Register<TQstComponentScrollBar>();
}

void Clear() { Registry().clear(); }

bool IsRegistered(QChar typeChar) { return Registry().contains(typeChar); }

TQstComponentDefinition* CreateComponent(const QString& code, TQuestionnaire* questionnaire)
{
    const auto it = code.size() == 1 ? Registry().constFind(code[0]) : Registry().constEnd();
    if (it == Registry().constEnd())
        throw Exception(Format(QStringLiteral("Unknown component type %s"), code));
    return it.value()(questionnaire);
}
} // namespace QstComponentRegistry
