#pragma once
// The ten kinds of input component, each known by a one-letter type code and
// described by one row of a table (QstComponentKinds): its class name, its
// name, the editor its cell takes, the kind of value it holds, whether it can
// be mandatory, its designer properties after the common ones, and how to
// make one. The classes keep what a row cannot say: their fields, the texts
// they accept (with the messages shown on a refusal), their tooltip and their
// attributes in the components part. The process-wide registry through which
// the document readers make a component from its code is filled from the table.

#include "common/lang/LanguageStrings.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstEditConstraint.h"

#include <functional>
#include <span>

class TQstKindComponent;
class TssDataSource;

// The cell a designer property is shown or changed for; no sheet outside one.
struct TQstPropertyPlace {
    TssSheet* Sheet = nullptr;
    int Col = 0;
    int Row = 0;
};

// One designer property of a kind, after the common ones. `Get` fills the
// record's value (and may hide the line, make it read-only or change its
// caption); `Set` is absent for a line that is shown only, and returns false
// when nothing changes, with the positions of the kind's other lines whose
// state changed in `changed`.
struct TQstPropertyLine {
    TLanguageStrings Caption;
    uint8_t Editor;
    void (*Get)(const TQstKindComponent& component, const TQstPropertyPlace& place, TQstPropertyRecord& record);
    bool (*Set)(TQstKindComponent& component, const QString& value, std::vector<int>& changed) = nullptr;
};

// One row of the table of kinds.
struct TQstComponentKind {
    QChar TypeChar;
    const char* ClassName;
    TLanguageStrings Name;
    TssEditorKind Editor;
    // 0 text, 1 integer, 2 decimal, 3 date, 4 time.
    int ValueKind;
    bool CanBeMandatory;
    std::span<const TQstPropertyLine> Properties;
    TQstComponentDefinition* (*Make)(TQuestionnaire* questionnaire);
};

// The ten kinds, in the order of their codes' registration.
std::span<const TQstComponentKind> QstComponentKinds();
// The row of `typeChar`; raises "Unknown component type %s" for a code not in the table.
const TQstComponentKind& QstComponentKind(QChar typeChar);

// A component described by its row of the table: identity and designer
// properties come from the row.
class TQstKindComponent : public TQstComponentDefinition {
public:
    TQstKindComponent(TQuestionnaire* questionnaire, QChar typeChar);
    const TQstComponentKind& Kind() const { return m_kind; }
    QString ClassName() const override { return QLatin1String(m_kind.ClassName); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return m_kind.TypeChar; }
    TssEditorKind GetCellKind() const override { return m_kind.Editor; }
    int GetValueKind() const override { return m_kind.ValueKind; }
    bool CanBeMandatory() const override { return m_kind.CanBeMandatory; }
    int PropertyCount() const override { return BasePropertyCount + int(m_kind.Properties.size()); }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

private:
    TQstKindComponent(TQuestionnaire* questionnaire, const TQstComponentKind& kind);
    const TQstComponentKind& m_kind;
};

class TQstComponentEdit : public TQstKindComponent {
public:
    explicit TQstComponentEdit(TQuestionnaire* questionnaire, QChar typeChar = QLatin1Char('e'));
    int GetMaxLength() const override { return Constraint.GetMaxLength(); }
    int GetValueKind() const override { return Constraint.GetValueKind(); }
    bool HasTypedValue() const override { return Constraint.IsNumeric(); }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    // Whether the constraint applies (a combo's only with manual input), and
    // the cap on its length (0: none).
    virtual bool TypesText() const { return true; }
    virtual int LengthCap() const { return 0; }

    TQstEditConstraint Constraint;

protected:
    // A numeric constraint checks a typed number as the workbook writes it plainly.
    bool ValidateWithConstraint(const QString& text, TssSheet* sheet, int col, int row, QString& message) const;
};

class TQstComponentCombo : public TQstComponentEdit {
public:
    explicit TQstComponentCombo(TQuestionnaire* questionnaire);
    int GetValueKind() const override { return ManualInput ? Constraint.GetValueKind() : 0; }
    bool HasTypedValue() const override { return Constraint.IsNumeric() && ManualInput; }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    bool TypesText() const override { return ManualInput; }
    int LengthCap() const override { return MaxLengthCap; }

    static constexpr int MaxLengthCap = 128;
    uint8_t SortOrder = 0;
    bool ManualInput = false;
};

class TQstComponentCheckBox : public TQstKindComponent {
public:
    explicit TQstComponentCheckBox(TQuestionnaire* questionnaire);
    TssValuePtr CreateInitialValue() const override { return TssValue::CreateBoolean(false); }
    bool HasTypedValue() const override { return true; }
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;

    QString Title;
};

class TQstComponentRadiogroup : public TQstKindComponent {
public:
    explicit TQstComponentRadiogroup(TQuestionnaire* questionnaire);
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;

    int Columns = 1;
};

class TQstComponentControl : public TQstKindComponent {
public:
    explicit TQstComponentControl(TQuestionnaire* questionnaire);
    TssEditorKind GetCellKind() const override;
    int GetMaxLength() const override { return MaxLength; }
    bool AcceptsInput() const override { return false; }
    bool IsControl() const override { return true; }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;

    bool PartOfAnswer = true;
    int MaxLength = 250;
};

// Date and time share their bounds; a time compares only the time of day.
class TQstComponentDate : public TQstKindComponent {
public:
    explicit TQstComponentDate(TQuestionnaire* questionnaire, QChar typeChar = QLatin1Char('d'));
    bool HasTypedValue() const override { return true; }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    bool IsTime() const { return Kind().Editor == TssEditorKind::Time; }
    QString BoundText(double value, const TFormatSettings& settings) const;

    double Min = 0;
    double Max = 0;
    bool MinSet = false;
    bool MaxSet = false;
};

class TQstComponentTime : public TQstComponentDate {
public:
    explicit TQstComponentTime(TQuestionnaire* questionnaire);
};

class TQstComponentHyperlink : public TQstKindComponent {
public:
    explicit TQstComponentHyperlink(TQuestionnaire* questionnaire);
    bool AcceptsInput() const override { return false; }
    void SetCustomizable(bool) override { TQstComponentDefinition::SetCustomizable(false); }
};

// A file held in the cell; its checks, icons and actions are in QstAttachment.h.
class TQstComponentAttachment : public TQstKindComponent {
public:
    explicit TQstComponentAttachment(TQuestionnaire* questionnaire);
    bool AcceptsInput() const override { return !ReadOnly; }
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;

    bool ReadOnly = false;
    // In megabytes; 0 leaves the program's cap (QstAttachment.h).
    double MaxSize = 0;
    // A pattern list (*.pdf;*.doc) or description and pattern pairs joined by "|".
    QString FileFilter;
    bool PartOfAnswer = true;
    bool DrawImageInsteadOfIcon = false;
    bool KeepImageProportion = false;
    bool Stretch = false;
    bool NoSaveIcon = false;
};

class TQstComponentScrollBar : public TQstKindComponent {
public:
    explicit TQstComponentScrollBar(TQuestionnaire* questionnaire);
    TssValuePtr CreateInitialValue() const override { return TssValue::CreateNumber(double(GetDefaultPosition())); }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void ApplyDefaultValue(TssSheet& sheet, int col, int row, bool apply) override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;

    // Minimum, maximum, their average (truncated toward zero) or the custom value.
    int GetDefaultPosition() const;
    // The cell's whole number below 2^31 in magnitude, else the custom value.
    int GetPosition(TssSheet& sheet, int col, int row) const;
    // 0 down by the increment, 2 up by it, anything else stays; kept within
    // the bounds, whichever way round a file gives them.
    int Step(int position, int direction) const;
    int Clamp(int64_t position) const;

    int Min = 0;
    int Max = 100;
    int Increment = 1;
    uint8_t Direction = 0;
    uint8_t DefaultKind = 0;
    int CustomValue = 0;
};

// The registry of kinds by type code, filled on start-up.
using TQstComponentFactory = std::function<TQstComponentDefinition*(TQuestionnaire*)>;
namespace QstComponentRegistry {
void RegisterComponentClass(QChar typeChar, TQstComponentFactory factory);
// The ten kinds of the table.
void RegisterStandardKinds();
void Clear();
bool IsRegistered(QChar typeChar);
// A new component of the kind `code` names; raises "Unknown component type %s"
// for a code of another length or not registered.
TQstComponentDefinition* CreateComponent(const QString& code, TQuestionnaire* questionnaire);
} // namespace QstComponentRegistry
