#pragma once
// A defined name: a readable word for a constant, a range of a sheet or a
// formula, scoped to the workbook or to one sheet. The owning dictionary keys it by
// its text, ignoring case.

#include "common/base/FormatSettings.h"
#include "common/containers/StringDictionary.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/references/SheetDependency.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSAXElement;
class TssSheet;
class TssWorkbook;
class TssFormula;
class TssCell;

// Old sheet name to new sheet name, for writing names as they will read
// after sheets are renamed (exports).
using TssSheetRenames = TStringDictionary<QString>;
// A sheet of the workbook by name; null when there is none.
using TssSheetFinder = std::function<TssSheet*(const QString& name)>;
// Where problems met while loading go (the workbook's log): level and text.
using TssNameLogSink = std::function<void(int level, const QString& text)>;

class TssDefinedName {
public:
    // An empty reference, no content, no local sheet.
    TssDefinedName();
    ~TssDefinedName();
    TssDefinedName(const TssDefinedName&) = delete;
    TssDefinedName& operator=(const TssDefinedName&) = delete;
    static std::unique_ptr<TssDefinedName> Create();

    // A "definedName" element ("name", "localSheetId", "hidden"; the text is
    // the formula without its "="). Gives none for a hidden name and for a
    // name that cannot be used, which is logged at level 1. A name holding a
    // formula needs the workbook its formula belongs to; without one it is skipped.
    static std::unique_ptr<TssDefinedName> LoadFromXml(const TSAXElement& element, const QStringList* sheetNames,
                                                       const TssNameLogSink& log, TssWorkbook* workbook = nullptr);
    // The same, logging to the workbook's log.
    static std::unique_ptr<TssDefinedName> LoadFromXml(TssWorkbook* workbook, const TSAXElement& element,
                                                       const QStringList* sheetNames);

    // The reference, the name, the scoped flag and a copy of the content (a
    // formula copied for `target`, its own workbook when null); not the scope
    // sheet name nor the local sheet id.
    std::unique_ptr<TssDefinedName> CreateCopy(TssWorkbook* target = nullptr) const;

    // The value at a cell of `cellSheet` (required): a copy of a constant, or
    // a reference to the range on its sheet (the cell's own sheet when the
    // reference names none); "#REF!" for an invalid reference or a sheet that
    // does not exist.
    TssValuePtr Evaluate(TssSheet* cellSheet, const TssSheetFinder& findSheet) const;
    // The value at `cell` (a formula is computed there, a reference result kept).
    TssValuePtr Evaluate(const TssCell& cell) const;

    // The formula text of the content without "="; false and an empty text
    // for an empty reference.
    bool ToText(const TssSheetRenames* renames, QString& text, TssFnctLanguage language,
                const TFormatSettings& settings) const;
    // ToText in English with the invariant separators, as files store it.
    bool ToTextInvariant(const TssSheetRenames* renames, QString& text) const;

    // A reference on the old sheet (ignoring case) follows it to the new name.
    void RenameSheet(const QString& oldName, const QString& newName);
    // Rows moved by `rowCount` at `area` of the sheet `changedSheetName`; a
    // reference without sheet name lies on `ownerSheetName`. False when the
    // reference is invalid or leaves the sheet (it is then cleared).
    bool ShiftRows(const QString& ownerSheetName, const QString& changedSheetName, int rowCount,
                   const TssRect& area);

    bool IsReference() const { return !m_constant && !m_formula; }
    bool IsConstant() const { return m_constant != nullptr; }
    bool IsFormula() const { return m_formula != nullptr; }

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const TSheetDependency& Reference() const { return m_reference; }
    // Makes the name a reference (any constant is freed).
    void SetReference(const TSheetDependency& reference);
    const TssValue* Constant() const { return m_constant.get(); }
    // Makes the name a constant; the name takes the value (null makes it a reference again).
    void SetConstant(TssValuePtr value);
    const TssFormula* Formula() const { return m_formula.get(); }
    // Makes the name a formula (a formula without origin); the name takes it.
    void SetFormula(std::unique_ptr<TssFormula> formula);
    const QString& ScopeSheetName() const { return m_scopeSheetName; }
    void SetScopeSheetName(const QString& name) { m_scopeSheetName = name; }
    int LocalSheetId() const { return m_localSheetId; }
    void SetLocalSheetId(int id) { m_localSheetId = id; }
    bool Scoped() const { return m_scoped; }
    void SetScoped(bool scoped) { m_scoped = scoped; }

private:
    TSheetDependency m_reference;
    TssValuePtr m_constant;
    std::unique_ptr<TssFormula> m_formula;
    QString m_name;
    QString m_scopeSheetName;
    int32_t m_localSheetId = -1;
    bool m_scoped = false;
};

// The formula text of a constant value: a number in the settings' general
// format, a string in double quotes with inner quotes doubled, a boolean or
// an error by its name in the language.
QString DefinedNameConstantText(const TssValue& value, TssFnctLanguage language, const TFormatSettings& settings);

// The separators files store formulas with: "." for decimals, "," between arguments.
TFormatSettings InvariantFormulaSettings();
