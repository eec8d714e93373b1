#pragma once
// What every input component bound to questionnaire cells shares: its flags,
// its name and display name, the designer properties of the base, and the
// default answers of the operations through which the workbook, the readers
// and the designer reach a component. The kinds derive from it.

#include "qst/core/document/QstObjects.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"

class TSAXElement;
class TSimpleXMLWriter;
class TssSheet;

class TQstComponentDefinition : public TQstObjectWithProperties {
public:
    // A kind passes its class name for the message of a missing questionnaire.
    explicit TQstComponentDefinition(TQuestionnaire* questionnaire, const QString& className = StaticClassName());
    static QString StaticClassName() { return QStringLiteral("TQstComponentDefinition"); }
    QString ClassName() const override { return StaticClassName(); }

    enum : int { BasePropertyCount = 6 };
    int PropertyCount() const override { return BasePropertyCount; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    virtual void SaveToXml(TSimpleXMLWriter&) const {}
    virtual void LoadKindFromXml(const TSAXElement&) {}
    virtual QString GetHint() const { return m_displayName; }
    virtual void SetCustomizable(bool value) { m_customizable = value; }
    // A kind that cannot be mandatory stays optional whatever it is given.
    virtual void SetMandatory(bool value) { m_mandatory = value && CanBeMandatory(); }
    virtual void SetNotExportable(bool value) { m_notExportable = value; }
    virtual bool GetNotExportable() const { return m_notExportable; }
    virtual void SetNotImportable(bool value) { m_notImportable = value; }
    virtual bool GetNotImportable() const { return m_notImportable; }
    // In design mode, with `apply`, the cell's input becomes the empty text.
    virtual void ApplyDefaultValue(TssSheet& sheet, int col, int row, bool apply);
    virtual QChar TypeChar() const = 0;
    virtual TssEditorKind GetCellKind() const { return TssEditorKind::NotEditable; }
    virtual int GetMaxLength() const { return 0; }
    // 0 text, 1 integer, 2 decimal, 3 date, 4 time.
    virtual int GetValueKind() const { return 0; }
    virtual TssValuePtr CreateInitialValue() const { return nullptr; }
    virtual bool HasTypedValue() const { return false; }
    virtual bool CanBeMandatory() const { return true; }
    virtual bool IsCellComplete(TssSheet& sheet, int col, int row) const;
    virtual bool ValidateText(const QString&, TssSheet*, int, int, QString&) const { return true; }
    virtual bool AcceptsInput() const { return true; }
    // A control (a button-like kind) holds no answer and gets no export name.
    virtual bool IsControl() const { return false; }
    bool IsHyperlink() const { return GetCellKind() == TssEditorKind::Hyperlink; }

    // "h", "d", "m", "c", "ne", "ni" (each false when absent), then the kind's own.
    void LoadCommonFromXml(const TSAXElement& element);
    void SetName(const QString& name) { m_name = name; }
    const QString& Name() const { return m_name; }
    const QString& DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString& name) { m_displayName = name; }
    QString GetDisplayText() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    bool IsMandatory() const { return m_mandatory; }
    bool IsCustomizable() const { return m_customizable; }
    void AppendMandatoryHint(QString& text) const;

private:
    bool m_mandatory = false;
    bool m_customizable = true;
    bool m_notExportable = false;
    bool m_notImportable = false;
    QString m_name;
    QString m_displayName;
};
