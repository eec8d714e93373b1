/*
 * Keeps one scope's names in a case-insensitive map and finds the name that a formula text means.
 * Add moves ownership into the map, whose OnRemove handler deletes an entry as it goes. GetNames,
 * RenameSheet and ShiftRows all run through ForEach, which walks the map under a guard.
 * FindScopedDefinedName sits above the single dictionaries and chooses which one to ask.
 */
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"

#include "common/base/HxFormat.h"
#include "common/containers/SharedComparers.h"
#include "spreadsheet/model/references/RefText.h"

namespace {

// Ends the dictionary's iteration however the walk is left.
template <typename Dictionary>
class TIterationGuard {
public:
    explicit TIterationGuard(Dictionary& dictionary) : m_dictionary(dictionary) { m_dictionary.BeginIterate(); }
    ~TIterationGuard() { m_dictionary.EndIterate(); }
    // A copied guard would call EndIterate a second time for one BeginIterate.
    TIterationGuard(const TIterationGuard&) = delete;
    TIterationGuard& operator=(const TIterationGuard&) = delete;

private:
    Dictionary& m_dictionary;
};

} // namespace

TssDefinedNameDictionary::TssDefinedNameDictionary() : m_names(CaseInsensitiveStringEqualityComparer())
{
    m_names.OnRemove = [](TssDefinedName* const& name) { delete name; };
}

TssDefinedNameDictionary::~TssDefinedNameDictionary() = default;

TssDefinedName* TssDefinedNameDictionary::Add(std::unique_ptr<TssDefinedName> name)
{
    if (!name) throw EArgumentNullException(QStringLiteral("TssDefinedNameDictionary.Add: no name"));
    if (m_names.ContainsKey(name->Name()))
        throw Exception(Format(QStringLiteral("%s.Duplicate value: %s"), ClassName(), name->Name()));
    TssDefinedName* added = name.get();
    m_names.Add(added->Name(), added);
    // Let go only once the map holds the pointer: if the insertion throws, the unique_ptr still
    // frees the name.
    name.release();
    return added;
}

bool TssDefinedNameDictionary::TryGetValue(const QString& text, TssDefinedName*& name) const
{
    return m_names.TryGetValue(text, name);
}

TssDefinedName* TssDefinedNameDictionary::Find(const QString& text) const
{
    TssDefinedName* name = nullptr;
    m_names.TryGetValue(text, name);
    return name;
}

bool TssDefinedNameDictionary::Remove(const QString& text)
{
    return m_names.Remove(text);
}

template <typename F>
void TssDefinedNameDictionary::ForEach(F&& visit) const
{
    TIterationGuard guard(m_names);
    QString key;
    TssDefinedName* name = nullptr;
    while (m_names.Next(key, name)) visit(name);
}

void TssDefinedNameDictionary::GetNames(std::vector<TssDefinedName*>& names) const
{
    names.clear();
    ForEach([&names](TssDefinedName* name) { names.push_back(name); });
}

void TssDefinedNameDictionary::RenameSheet(const QString& oldName, const QString& newName)
{
    ForEach([&](TssDefinedName* name) { name->RenameSheet(oldName, newName); });
}

void TssDefinedNameDictionary::ShiftRows(const QString& ownerSheetName, const QString& changedSheetName, int rowCount,
                                         const TssRect& area)
{
    // The result of each name's ShiftRows is dropped: a name whose reference was cleared stays
    // listed and evaluates to "#REF!".
    ForEach([&](TssDefinedName* name) { name->ShiftRows(ownerSheetName, changedSheetName, rowCount, area); });
}

TssDefinedName* FindScopedDefinedName(const QString& text, const TssDefinedNameDictionary* sheetNames,
                                      const TssDefinedNameDictionary* workbookNames,
                                      const TssSheetNamesFinder& namesOfSheet)
{
    // The search starts at index 1, so "!Total" counts as a plain text. For "Sheet1!Total" the
    // mark is at 6 and mid(7) leaves "Total"; a miss there gives null without trying the
    // workbook's names.
    if (text.indexOf(u'!', 1) > 0) {
        QString sheetName;
        int bang = -1;
        if (!ExtractSheetName(text, sheetName, bang) || bang < 0 || !namesOfSheet) return nullptr;
        const TssDefinedNameDictionary* names = namesOfSheet(sheetName);
        return names ? names->Find(text.mid(bang + 1)) : nullptr;
    }
    if (sheetNames) {
        // A sheet's own name hides a workbook name of the same text.
        if (TssDefinedName* name = sheetNames->Find(text)) return name;
    }
    return workbookNames ? workbookNames->Find(text) : nullptr;
}
