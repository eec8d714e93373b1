#pragma once
// The ten kinds of input component, each known by a one-letter type code, and
// the process-wide registry through which the document readers make a
// component from the code its file gives. Each kind tells the view which
// editor its cell takes, which texts it accepts (with the messages shown on a
// refusal), its tooltip, its attributes in the components part and its
// designer properties.

#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstEditConstraint.h"

#include <functional>

class TssDataSource;

class TQstComponentEdit : public TQstComponentDefinition {
public:
    explicit TQstComponentEdit(TQuestionnaire* questionnaire, const QString& className = StaticClassName());
    static QString StaticClassName() { return QStringLiteral("TQstComponentEdit"); }
    static QChar StaticTypeChar() { return QLatin1Char('e'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::Text; }
    int GetMaxLength() const override { return Constraint.GetMaxLength(); }
    int GetValueKind() const override { return Constraint.GetValueKind(); }
    bool HasTypedValue() const override { return Constraint.IsNumeric(); }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 4; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    TQstEditConstraint Constraint;

protected:
    // The constraint's four lines (type, length, maximum, minimum) at `first`;
    // `manual` hides them all when false (the combo without manual input).
    void GetConstraintProperty(int first, int index, bool manual, int lengthCap, TQstPropertyRecord& record) const;
    bool SetConstraintProperty(int first, const TQstPropertyRecord& record, int lengthCap, std::vector<int>& changed);
    bool ValidateWithConstraint(const QString& text, TssSheet* sheet, QString& message) const;
};

class TQstComponentCombo : public TQstComponentEdit {
public:
    explicit TQstComponentCombo(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentCombo"); }
    static QChar StaticTypeChar() { return QLatin1Char('c'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::DropDownList; }
    int GetValueKind() const override { return ManualInput ? Constraint.GetValueKind() : 0; }
    bool HasTypedValue() const override { return Constraint.IsNumeric() && ManualInput; }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 9; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    static constexpr int MaxLengthCap = 128;
    uint8_t SortOrder = 0;
    bool ManualInput = false;
};

class TQstComponentCheckBox : public TQstComponentDefinition {
public:
    explicit TQstComponentCheckBox(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentCheckBox"); }
    static QChar StaticTypeChar() { return QLatin1Char('k'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::CheckBox; }
    TssValuePtr CreateInitialValue() const override { return TssValue::CreateBoolean(false); }
    bool HasTypedValue() const override { return true; }
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 1; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    QString Title;
};

class TQstComponentRadiogroup : public TQstComponentDefinition {
public:
    explicit TQstComponentRadiogroup(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentRadiogroup"); }
    static QChar StaticTypeChar() { return QLatin1Char('r'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::RadioGroup; }
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 2; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    int Columns = 1;
};

class TQstComponentControl : public TQstComponentDefinition {
public:
    explicit TQstComponentControl(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentControl"); }
    static QChar StaticTypeChar() { return QLatin1Char('o'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override;
    int GetMaxLength() const override { return MaxLength; }
    bool CanBeMandatory() const override { return false; }
    bool AcceptsInput() const override { return false; }
    bool IsControl() const override { return true; }
    void SetMandatory(bool) override { TQstComponentDefinition::SetMandatory(false); }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 2; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    bool PartOfAnswer = true;
    int MaxLength = 250;
};

// Date and time share their bounds; a time compares only the time of day.
class TQstComponentDate : public TQstComponentDefinition {
public:
    explicit TQstComponentDate(TQuestionnaire* questionnaire, const QString& className = StaticClassName());
    static QString StaticClassName() { return QStringLiteral("TQstComponentDate"); }
    static QChar StaticTypeChar() { return QLatin1Char('d'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::Date; }
    int GetValueKind() const override { return 3; }
    bool HasTypedValue() const override { return true; }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 2; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    double Min = 0;
    double Max = 0;
    bool MinSet = false;
    bool MaxSet = false;

protected:
    virtual bool IsTime() const { return false; }
    QString BoundText(double value, const TFormatSettings& settings) const;
};

class TQstComponentTime : public TQstComponentDate {
public:
    explicit TQstComponentTime(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentTime"); }
    static QChar StaticTypeChar() { return QLatin1Char('t'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::Time; }
    int GetValueKind() const override { return 4; }

protected:
    bool IsTime() const override { return true; }
};

class TQstComponentHyperlink : public TQstComponentDefinition {
public:
    explicit TQstComponentHyperlink(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentHyperlink"); }
    static QChar StaticTypeChar() { return QLatin1Char('h'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::Hyperlink; }
    bool CanBeMandatory() const override { return false; }
    bool AcceptsInput() const override { return false; }
    void SetMandatory(bool) override { TQstComponentDefinition::SetMandatory(false); }
    void SetCustomizable(bool) override { TQstComponentDefinition::SetCustomizable(false); }
    int PropertyCount() const override { return BasePropertyCount + 1; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
};

// A file held in the cell; its checks, icons and actions are in QstAttachment.h.
class TQstComponentAttachment : public TQstComponentDefinition {
public:
    explicit TQstComponentAttachment(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentAttachment"); }
    static QChar StaticTypeChar() { return QLatin1Char('a'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::Attachment; }
    bool AcceptsInput() const override { return !ReadOnly; }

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

class TQstComponentScrollBar : public TQstComponentDefinition {
public:
    explicit TQstComponentScrollBar(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstComponentScrollBar"); }
    static QChar StaticTypeChar() { return QLatin1Char('s'); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    QChar TypeChar() const override { return StaticTypeChar(); }
    TssEditorKind GetCellKind() const override { return TssEditorKind::ScrollBar; }
    int GetValueKind() const override { return 1; }
    TssValuePtr CreateInitialValue() const override { return TssValue::CreateNumber(double(GetDefaultPosition())); }
    bool CanBeMandatory() const override { return false; }
    void SetMandatory(bool) override { TQstComponentDefinition::SetMandatory(false); }
    QString GetHint() const override;
    bool ValidateText(const QString& text, TssSheet* sheet, int col, int row, QString& message) const override;
    void ApplyDefaultValue(TssSheet& sheet, int col, int row, bool apply) override;
    void SaveToXml(TSimpleXMLWriter& writer) const override;
    void LoadKindFromXml(const TSAXElement& element) override;
    int PropertyCount() const override { return BasePropertyCount + 6; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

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
// The ten kinds, in the order of their table.
void RegisterStandardKinds();
void Clear();
bool IsRegistered(QChar typeChar);
// A new component of the kind `code` names; raises "Unknown component type %s"
// for a code of another length or not registered.
TQstComponentDefinition* CreateComponent(const QString& code, TQuestionnaire* questionnaire);
} // namespace QstComponentRegistry
