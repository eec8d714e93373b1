#pragma once
// The defined names of one scope (the workbook, or one sheet), keyed by their
// text ignoring case. The dictionary owns its names.

#include "spreadsheet/model/names/ssDefinedName.h"

#include <vector>

class TssDefinedNameDictionary {
public:
    TssDefinedNameDictionary();
    ~TssDefinedNameDictionary();
    TssDefinedNameDictionary(const TssDefinedNameDictionary&) = delete;
    TssDefinedNameDictionary& operator=(const TssDefinedNameDictionary&) = delete;

    // Keyed by the name's text. A name already present (ignoring case) raises
    // "TssDefinedNameDictionary.Duplicate value: <name>"; the dictionary is then
    // unchanged and the refused name is freed.
    TssDefinedName* Add(std::unique_ptr<TssDefinedName> name);
    bool TryGetValue(const QString& text, TssDefinedName*& name) const;
    TssDefinedName* Find(const QString& text) const;
    // Frees the name; false when there is none of that text.
    bool Remove(const QString& text);
    // Clears the list and adds every name, in the dictionary's bucket order.
    void GetNames(std::vector<TssDefinedName*>& names) const;
    int Count() const { return m_names.Count(); }
    void Clear() { m_names.Clear(); }

    void RenameSheet(const QString& oldName, const QString& newName);
    // Every name's ShiftRows; `ownerSheetName` is the sheet that a reference
    // without sheet name lies on.
    void ShiftRows(const QString& ownerSheetName, const QString& changedSheetName, int rowCount, const TssRect& area);

    static QString ClassName() { return QStringLiteral("TssDefinedNameDictionary"); }

private:
    template <typename F>
    void ForEach(F&& visit) const;

    mutable TStringDictionary<TssDefinedName*> m_names;
};

// The names a sheet's formulas see: a text holding "!" after its first
// character names a sheet and is looked up among that sheet's names;
// otherwise the sheet's own names come first, then the workbook's.
using TssSheetNamesFinder = std::function<const TssDefinedNameDictionary*(const QString& sheetName)>;
TssDefinedName* FindScopedDefinedName(const QString& text, const TssDefinedNameDictionary* sheetNames,
                                      const TssDefinedNameDictionary* workbookNames,
                                      const TssSheetNamesFinder& namesOfSheet);
