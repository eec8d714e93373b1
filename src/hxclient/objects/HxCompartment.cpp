/*
 * Loads, checks, sorts, copies and saves compartments, which are identified by MO, PB and TR and
 * carry axes and tables. The XML holds one element per table: loading merges elements of equal key
 * into one compartment, and saving writes them out again table by table. A load reads into a local
 * list, optionally drops what the client database does not have, renumbers the tables and only
 * then swaps the result in. Each table contains both import methods as members, and its
 * ImportMethod pointer selects one of them, so copies must aim the pointer at their own member.
 */
#include "hxclient/objects/HxCompartment.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/TextUtils.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

const TLanguageStrings kPivot = {u"Pivot", u"Pivot"};
const TLanguageStrings kKeyFields = {u"Champs clés", u"Key fields"};
const TLanguageStrings kRoot = {u"Racine", u"Root"};

const QString kZero = QStringLiteral("0");
const QString kOne = QStringLiteral("1");
const QString kEmptyPart = QStringLiteral("\u00D8");

QString FlagText(bool value)
{
    return value ? kOne : kZero;
}

// The list element is added even when `axes` is empty, so a saved empty list appears as an element
// without children.
void AddAxisList(const THxXmlNode& parent, QStringView name, const QStringList& axes)
{
    const THxXmlNode list = parent.AddChild(name);
    for (const QString& axis : axes)
        list.AddChildText(u"Axis", axis);
}

// The text of every child of the named child (none when it is missing).
QStringList ReadAxisList(const THxXmlNode& parent, QStringView name, bool skipEmpty)
{
    QStringList axes;
    for (const THxXmlNode& child : parent.FindChild(name).ChildElements()) {
        const QString text = NodeText(child);
        if (!skipEmpty || !text.isEmpty())
            axes.append(text);
    }
    return axes;
}

// An optional integer attribute: the default when missing, an error naming
// the element and the value when present but not a 32-bit integer (it would
// otherwise silently place a table or pick a method).
std::int32_t OptionalIntAttribute(const THxXmlNode& node, QStringView name, std::int32_t defaultValue)
{
    const THxXmlValue value = node.Attribute(name);
    if (!value)
        return defaultValue;
    std::int32_t result = 0;
    if (!TryXmlTextToInt(*value, result))
        throw EConvertError(Format(QStringLiteral("Invalid %s \"%s\" in element \"%s\""), name.toString(), *value,
                                   node.Name()));
    return result;
}

// Locale-aware and case-insensitive, a tie broken by exact comparison so that
// texts differing only in case never interleave.
int CompareGrouped(const QString& a, const QString& b)
{
    const int r = CompareStrings(a, b, false);
    return r != 0 ? r : a.compare(b);
}

// Whole-key lookups within one load or check: the lists come from the server
// and may be long, so they are not scanned once per entry.
class TDatabaseIndex {
public:
    // QHash::insert replaces the value of an existing key, so walking from last to first leaves
    // the first table of a name in the index, the same one FindTable returns. The index stores
    // bare pointers: the database must outlive it and keep its tables meanwhile.
    explicit TDatabaseIndex(const THxClientDatabase& database)
    {
        for (int i = database.Count() - 1; i >= 0; --i)
            m_tables.insert(database.GetTable(i)->Name, database.GetTable(i));
    }
    const THxClientTable* Find(const QString& name) const { return m_tables.value(name, nullptr); }
    bool HasColumn(const THxClientTable* table, const QString& column)
    {
        // The column set of a table is built on the first question about it and reused for the
        // rest of the check, so tables that are never asked about cost nothing.
        auto it = m_columns.find(table);
        if (it == m_columns.end()) {
            const QStringList names = table->GetColumnNames();
            it = m_columns.insert(table, QSet<QString>(names.begin(), names.end()));
        }
        return it->contains(column);
    }

private:
    QHash<QString, const THxClientTable*> m_tables;
    QHash<const THxClientTable*, QSet<QString>> m_columns;
};

void Warn(QStringList* warnings, const QString& text)
{
    if (warnings)
        warnings->append(text);
}

// Removes, from the last to the first, the axes the client table has no
// column for, one warning each.
void DropMissingAxes(QStringList& axes, const QString& tableName, const THxClientTable* table, TDatabaseIndex& index,
                     QStringList* warnings)
{
    // The backward pass only marks and warns; the survivors are then copied forward, which keeps
    // their order. With axes A, B, C and a table that has only column B, the warnings name C, then
    // A, and B remains.
    std::vector<bool> keep(static_cast<std::size_t>(axes.size()), true);
    bool any = false;
    for (qsizetype i = axes.size() - 1; i >= 0; --i) {
        if (index.HasColumn(table, axes[i]))
            continue;
        keep[static_cast<std::size_t>(i)] = false;
        any = true;
        Warn(warnings, THxClientDatabase::NoColumnMessage(axes[i], tableName));
    }
    if (!any)
        return;
    QStringList kept;
    for (qsizetype i = 0; i < axes.size(); ++i)
        if (keep[static_cast<std::size_t>(i)])
            kept.append(axes[i]);
    axes = kept;
}

// Checks the axes of the selected import method against the columns of `tableName`, and drops
// those it lacks. An empty name, an unknown table or a table without a method changes nothing and
// gives no warning here; CheckAgainst reports unknown tables itself.
void CheckMethodAxes(THxCompartmentTable& table, const QString& tableName, TDatabaseIndex& index,
                     QStringList* warnings)
{
    if (tableName.isEmpty() || !table.ImportMethod)
        return;
    const THxClientTable* client = index.Find(tableName);
    if (!client)
        return;
    // ImportMethod points at a member of the same table, so comparing addresses tells which method
    // is selected. A pivot that uses the axes of the last response has no list of its own to
    // check.
    if (table.ImportMethod == &table.Pivot) {
        if (!table.Pivot.UseLastResponseAxes)
            DropMissingAxes(table.Pivot.Axes, tableName, client, index, warnings);
    } else {
        DropMissingAxes(table.KeyFields.KeyAxes, tableName, client, index, warnings);
        DropMissingAxes(table.KeyFields.UpdateAxes, tableName, client, index, warnings);
    }
}

// Empties the list, handing its items over in order.
template <typename T>
std::vector<std::unique_ptr<T>> ExtractAll(THxObjectListOf<T>& list)
{
    // Taking items from the end leaves the indices of the remaining ones unchanged, and writing
    // each to its own slot keeps the original order. Ownership passes to the returned vector.
    std::vector<std::unique_ptr<T>> items(static_cast<std::size_t>(list.Count()));
    for (int i = list.Count() - 1; i >= 0; --i)
        items[static_cast<std::size_t>(i)] = list.Extract(i);
    return items;
}

// An empty name means that no table is given and passes silently; a name that is not in the
// database is reported and then emptied, so that later code can take any name still present as an
// existing table.
void ClearMissingName(QString& name, const TDatabaseIndex& index, QStringList* warnings)
{
    if (name.isEmpty() || index.Find(name))
        return;
    Warn(warnings, THxClientDatabase::NoTableMessage(name));
    name.clear();
}

} // namespace

// The null character between the parts keeps different triples apart: "a", "bc", "" and "ab", "c",
// "" would both read "abc" if simply joined. XML text cannot contain that character, so a part
// that was loaded cannot imitate the separator.
QString CompartmentKey(const QString& mo, const QString& pb, const QString& tr)
{
    return mo + QChar(0) + pb + QChar(0) + tr;
}

// ---- Sorting ----

void THxSortingInfoList::Assign(const THxSortingInfoList& source)
{
    // Clear would empty the source as well if both were the same list.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        auto info = std::make_unique<THxSortingInfo>();
        info->Column = source[i]->Column;
        info->Direction = source[i]->Direction;
        Add(std::move(info));
    }
}

bool THxSortingInfoList::SameAs(const THxSortingInfoList& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Column != other[i]->Column || GetItem(i)->Direction != other[i]->Direction)
            return false;
    return true;
}

void THxSortingInfoList::LoadFromXml(const THxXmlNode& node)
{
    THxSortingInfoList read;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto info = std::make_unique<THxSortingInfo>();
        // Only the exact text "0" gives false; "1" and any other text give true.
        info->Direction = VariantText(child.Attribute(u"Direction")) != kZero;
        info->Column = NodeText(child);
        read.Add(std::move(info));
    }
    Swap(read);
}

void THxSortingInfoList::SaveToXml(const THxXmlNode& node) const
{
    for (int i = 0; i < Count(); ++i) {
        const THxXmlNode sort = node.AddChildText(u"Sort", GetItem(i)->Column);
        sort.SetAttribute(u"Direction", FlagText(GetItem(i)->Direction));
    }
}

// ---- Import methods ----

QString THxImportPivot::GetLabel() const
{
    return LangText(kPivot);
}

void THxImportPivot::SaveToXml(const THxXmlNode& integration) const
{
    integration.AddChildText(u"UseLastResponseAxes", FlagText(UseLastResponseAxes));
    integration.AddChildText(u"NewRecordsOnly", FlagText(NewRecordsOnly));
    // The axes are left out when those of the last response apply. LoadFromXml mirrors this by
    // emptying Axes in that case, even if the reply lists some.
    if (!UseLastResponseAxes)
        AddAxisList(integration, u"Axes", Axes);
}

void THxImportPivot::LoadFromXml(const THxXmlNode& integration)
{
    UseLastResponseAxes = ChildBool(integration, u"UseLastResponseAxes", false);
    NewRecordsOnly = ChildBool(integration, u"NewRecordsOnly", false);
    Axes = UseLastResponseAxes ? QStringList() : ReadAxisList(integration, u"Axes", true);
}

void THxImportPivot::Assign(const THxImportPivot& source)
{
    UseLastResponseAxes = source.UseLastResponseAxes;
    NewRecordsOnly = source.NewRecordsOnly;
    Axes = source.Axes;
}

bool THxImportPivot::SameAs(const THxImportPivot& other) const
{
    return UseLastResponseAxes == other.UseLastResponseAxes && NewRecordsOnly == other.NewRecordsOnly &&
           Axes == other.Axes;
}

QString THxImportKeyFields::GetLabel() const
{
    return LangText(kKeyFields);
}

void THxImportKeyFields::SaveToXml(const THxXmlNode& integration) const
{
    integration.AddChildText(u"AddDataForNonExistingKeys", FlagText(AddDataForNonExistingKeys));
    AddAxisList(integration, u"KeyAxes", KeyAxes);
    AddAxisList(integration, u"UpdateAxes", UpdateAxes);
}

void THxImportKeyFields::LoadFromXml(const THxXmlNode& integration)
{
    AddDataForNonExistingKeys = ChildBool(integration, u"AddDataForNonExistingKeys", false);
    // Unlike the pivot, this method keeps empty axis texts, so the positions in both lists match
    // the child elements one for one.
    KeyAxes = ReadAxisList(integration, u"KeyAxes", false);
    UpdateAxes = ReadAxisList(integration, u"UpdateAxes", false);
}

void THxImportKeyFields::Assign(const THxImportKeyFields& source)
{
    KeyAxes = source.KeyAxes;
    UpdateAxes = source.UpdateAxes;
    AddDataForNonExistingKeys = source.AddDataForNonExistingKeys;
}

bool THxImportKeyFields::SameAs(const THxImportKeyFields& other) const
{
    return KeyAxes == other.KeyAxes && UpdateAxes == other.UpdateAxes &&
           AddDataForNonExistingKeys == other.AddDataForNonExistingKeys;
}

// ---- Tables ----

void THxCompartmentTable::Assign(const THxCompartmentTable& source)
{
    if (&source == this)
        return;
    Sorting.Assign(source.Sorting);
    TableName = source.TableName;
    Index = source.Index;
    Pivot.Assign(source.Pivot);
    KeyFields.Assign(source.KeyFields);
    PurgeData = source.PurgeData;
    IntermediateTableName = source.IntermediateTableName;
    IntermediateViewName = source.IntermediateViewName;
    KeyTableName = source.KeyTableName;
    ExcelErrorFormat = source.ExcelErrorFormat;
    ExcelErrorString = source.ExcelErrorString;
    // The pointer itself must not be copied, since it would aim at the source's members and dangle
    // once the source is destroyed. Only the type is carried over, which selects this object's own
    // Pivot or KeyFields. A source without a method leaves the current selection in place.
    if (source.ImportMethod)
        SetImportMethodType(source.ImportMethod->GetType());
}

std::unique_ptr<THxCompartmentTable> THxCompartmentTable::Clone() const
{
    auto table = std::make_unique<THxCompartmentTable>();
    table->Assign(*this);
    return table;
}

bool THxCompartmentTable::SameAs(const THxCompartmentTable& other) const
{
    // The methods agree when both are missing or both have the same type; comparing the pointers
    // would fail even for a clone. The settings of Pivot and KeyFields are both compared below,
    // including those of the method that is not selected.
    const bool sameMethod = (ImportMethod == nullptr) == (other.ImportMethod == nullptr) &&
                            (!ImportMethod || ImportMethod->GetType() == other.ImportMethod->GetType());
    return sameMethod && TableName == other.TableName && Index == other.Index && Sorting.SameAs(other.Sorting) &&
           Pivot.SameAs(other.Pivot) && KeyFields.SameAs(other.KeyFields) && PurgeData == other.PurgeData &&
           IntermediateTableName == other.IntermediateTableName &&
           IntermediateViewName == other.IntermediateViewName && KeyTableName == other.KeyTableName &&
           ExcelErrorFormat == other.ExcelErrorFormat && ExcelErrorString == other.ExcelErrorString;
}

// Selects a method without touching the settings of either, so switching to the other type and
// back loses nothing. An unknown type raises and leaves the selection as it was.
void THxCompartmentTable::SetImportMethodType(THxImportMethodType type)
{
    switch (type) {
    case hximPivot:
        ImportMethod = &Pivot;
        break;
    case hximKeyFields:
        ImportMethod = &KeyFields;
        break;
    default:
        throw EConvertError(Format(QStringLiteral("Invalid THxImportMethodType: %d"), type));
    }
}

void THxCompartmentTable::LoadFromXml(const THxXmlNode& node)
{
    THxCompartmentTable read;
    read.TableName = ChildText(node, u"TableName");
    read.Sorting.LoadFromXml(node.FindChild(u"Sorting"));
    const std::int32_t format = OptionalIntAttribute(node, u"eef", 0);
    // A format outside a byte is none the editors know: the empty value.
    read.ExcelErrorFormat = format < 0 || format > 255 ? 0 : static_cast<std::uint8_t>(format);
    // The error text belongs to format 3 alone: with any other format it is not read, and
    // SaveToXml does not write it.
    if (read.ExcelErrorFormat == 3)
        read.ExcelErrorString = ChildText(node, u"eefString");
    read.PurgeData = ChildBool(node, u"PurgeData", false);
    read.IntermediateTableName = ChildText(node, u"IntermediateTableName");
    read.IntermediateViewName = ChildText(node, u"IntermediateViewName");
    read.KeyTableName = ChildText(node, u"KeyTableName");
    const THxXmlNode integration = node.FindChild(u"Integration");
    if (integration) {
        // An Integration element without a type attribute is read as a pivot. A number that is
        // neither known type raises here, while this table is still unchanged.
        read.SetImportMethodType(OptionalIntAttribute(integration, u"type", hximPivot));
        read.ImportMethod->LoadFromXml(integration);
    }
    // The position is not part of what is read here, and Assign would overwrite it with the
    // default of `read`. THxCompartment::LoadFromXml sets it separately from the value it is
    // given.
    const int index = Index;
    Assign(read);
    Index = index;
    // Assign keeps the current method when the source has none, so the pointer is cleared first:
    // reloading from XML without an Integration element must end with no method.
    ImportMethod = nullptr;
    if (read.ImportMethod)
        SetImportMethodType(read.ImportMethod->GetType());
}

void THxCompartmentTable::SaveToXml(const THxXmlNode& node) const
{
    node.AddChildText(u"TableName", TableName);
    if (HasSorting())
        Sorting.SaveToXml(node.AddChild(u"Sorting"));
    // Without an import method only the table name and the sorting are written; the settings below
    // it concern integration.
    if (!ImportMethod)
        return;
    node.SetAttribute(u"eef", QString::number(ExcelErrorFormat));
    if (ExcelErrorFormat == 3)
        node.AddChildText(u"eefString", ExcelErrorString);
    node.AddChildText(u"PurgeData", FlagText(PurgeData));
    node.AddChildText(u"IntermediateTableName", IntermediateTableName);
    node.AddChildText(u"IntermediateViewName", IntermediateViewName);
    node.AddChildText(u"KeyTableName", KeyTableName);
    const THxXmlNode integration = node.AddChild(u"Integration");
    integration.SetAttribute(u"type", QString::number(ImportMethod->GetType()));
    ImportMethod->SaveToXml(integration);
}

void THxCompartmentTableList::Assign(const THxCompartmentTableList& source)
{
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add(source[i]->Clone());
}

// Appends the tables in their order and leaves the source empty. The table objects are moved
// rather than cloned, so pointers to them stay valid.
void THxCompartmentTableList::TakeFrom(THxCompartmentTableList& source)
{
    if (&source == this)
        return;
    for (auto& table : ExtractAll(source))
        Add(std::move(table));
}

QString THxCompartmentTableList::GetTableNames(QChar separator) const
{
    QString names;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            names += separator;
        names += GetItem(i)->TableName;
    }
    return names;
}

// ---- Compartments ----

THxCompartment::THxCompartment()
{
    // A compartment starts with one unnamed table. LoadFromXml relies on it when it fills
    // Tables[0], and CheckAgainst restores it after deleting the last table.
    Tables.Add(std::make_unique<THxCompartmentTable>());
}

// With `keepAxes` the target takes the key, the flag and clones of the tables but retains its own
// axes.
void THxCompartment::Assign(const THxCompartment& source, bool keepAxes)
{
    if (&source == this)
        return;
    MO = source.MO;
    PB = source.PB;
    TR = source.TR;
    CannotHaveTable = source.CannotHaveTable;
    if (!keepAxes)
        Axes = source.Axes;
    Tables.Assign(source.Tables);
}

std::unique_ptr<THxCompartment> THxCompartment::Clone() const
{
    auto compartment = std::make_unique<THxCompartment>();
    compartment->Assign(*this);
    return compartment;
}

bool THxCompartment::SameKey(const THxCompartment& other) const
{
    return HasKey(other.MO, other.PB, other.TR);
}

bool THxCompartment::HasKey(const QString& mo, const QString& pb, const QString& tr) const
{
    return MO == mo && PB == pb && TR == tr;
}

QString THxCompartment::GetDisplayName(bool fullForm) const
{
    if (IsRoot())
        return LangText(kRoot);
    // With MO "A", an empty PB and TR "T", the full form is "A | Ø | T" and the short form is "T".
    // The short form takes the last part that is filled: TR, then PB, then MO.
    if (fullForm) {
        const auto part = [](const QString& p) { return p.isEmpty() ? kEmptyPart : p; };
        return part(MO) + QStringLiteral(" | ") + part(PB) + QStringLiteral(" | ") + part(TR);
    }
    if (!TR.isEmpty())
        return TR;
    return PB.isEmpty() ? MO : PB;
}

void THxCompartment::LoadFromXml(const THxXmlNode& node, int index)
{
    THxCompartment read;
    read.MO = ChildText(node, u"MO");
    read.PB = ChildText(node, u"PB");
    read.TR = ChildText(node, u"TR");
    read.CannotHaveTable = ChildBool(node, u"CannotHaveTable", false);
    for (const THxXmlNode& axis : node.FindChild(u"Axes").ChildElements())
        read.Axes.append(RequiredText(axis.Attribute(u"Name"), axis.Name() + QStringLiteral("/@Name")));
    // The table's fields sit directly in the compartment's element, so the same node is read a
    // second time for the table. All of it goes into `read`, and the fields below are replaced
    // only once nothing more can fail to parse.
    THxCompartmentTable* table = read.Tables[0];
    table->LoadFromXml(node);
    table->Index = index;
    MO = read.MO;
    PB = read.PB;
    TR = read.TR;
    CannotHaveTable = read.CannotHaveTable;
    Axes = read.Axes;
    Tables.Swap(read.Tables);
}

// Writes one table as a complete element that repeats the compartment's key, leaving out empty
// parts. Axes and CannotHaveTable are not written.
void THxCompartment::SaveTableToXml(const THxXmlNode& node, int tableIndex) const
{
    const THxCompartmentTable* table = Tables.GetItem(tableIndex);
    node.SetAttribute(u"idx", QString::number(table->Index));
    if (!MO.isEmpty())
        node.AddChildText(u"MO", MO);
    if (!PB.isEmpty())
        node.AddChildText(u"PB", PB);
    if (!TR.isEmpty())
        node.AddChildText(u"TR", TR);
    table->SaveToXml(node);
}

// ---- Compartment list ----

THxCompartment* THxCompartmentList::Find(const QString& mo, const QString& pb, const QString& tr) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->HasKey(mo, pb, tr))
            return GetItem(i);
    return nullptr;
}

// The reference points into the compartment found, so it holds only as long as that compartment
// stays alive. RaiseCompartmentNotFound throws, which is why the pointer can be used after the
// test.
const QStringList& THxCompartmentList::GetAxesOf(const QString& mo, const QString& pb, const QString& tr) const
{
    const THxCompartment* compartment = Find(mo, pb, tr);
    if (!compartment)
        RaiseCompartmentNotFound(mo, pb, tr);
    return compartment->Axes;
}

void RaiseCompartmentNotFound(const QString& mo, const QString& pb, const QString& tr)
{
    throw EHxCompartmentNotFound(Format(QStringLiteral("Axes for \"%s|%s|%s\" not found"), mo, pb, tr));
}

bool THxCompartmentList::GetCannotHaveTable(const QString& mo, const QString& pb, const QString& tr) const
{
    const THxCompartment* compartment = Find(mo, pb, tr);
    // An unknown key gives false here, whereas GetAxesOf raises for it.
    return compartment && compartment->CannotHaveTable;
}

void THxCompartmentList::Sort()
{
    // The owning pointers are sorted outside the list and added back, so the compartments do not
    // move in memory and pointers to them remain valid. Compartments with equal keys keep their
    // relative order.
    auto items = ExtractAll(*this);
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        int r = CompareGrouped(a->MO, b->MO);
        if (r == 0)
            r = CompareGrouped(a->PB, b->PB);
        if (r == 0)
            r = CompareGrouped(a->TR, b->TR);
        return r < 0;
    });
    for (auto& item : items)
        Add(std::move(item));
}

QStringList THxCompartmentList::GetAllAxes() const
{
    QStringList axes;
    for (int i = 0; i < Count(); ++i)
        axes += GetItem(i)->Axes;
    std::stable_sort(axes.begin(), axes.end(),
                     [](const QString& a, const QString& b) { return CompareGrouped(a, b) < 0; });
    // std::unique removes neighbours only. The exact tie-break in CompareGrouped brings identical
    // texts together: "a", "A", "a" sorts with both "a" side by side, and one "a" and one "A"
    // remain.
    axes.erase(std::unique(axes.begin(), axes.end()), axes.end());
    return axes;
}

int THxCompartmentList::RenumberTables()
{
    // Numbers the named tables of all compartments from 1 without gaps, in the order of their
    // present Index; equal values keep list order. Named tables at 5, 2 and 5 become 2, 1 and 3.
    // Unnamed tables keep their Index and are not counted in the result.
    std::vector<THxCompartmentTable*> named;
    for (int i = 0; i < Count(); ++i)
        for (int j = 0; j < GetItem(i)->Tables.Count(); ++j)
            if (!GetItem(i)->Tables[j]->TableName.isEmpty())
                named.push_back(GetItem(i)->Tables[j]);
    std::stable_sort(named.begin(), named.end(),
                     [](const THxCompartmentTable* a, const THxCompartmentTable* b) { return a->Index < b->Index; });
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i]->Index = static_cast<int>(i + 1);
    return static_cast<int>(named.size());
}

void THxCompartmentList::Assign(const THxCompartmentList& source)
{
    if (&source == this)
        return;
    // The clones are made aside, so the present content is replaced only after every one of them
    // exists.
    THxCompartmentList copy;
    for (int i = 0; i < source.Count(); ++i)
        copy.Add(source[i]->Clone());
    Swap(copy);
}

void THxCompartmentList::LoadFromXml(const THxXmlNode& node, const THxClientDatabase* database, bool integration,
                                     QStringList* warnings)
{
    THxCompartmentList read;
    QHash<QString, THxCompartment*> byKey;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto compartment = std::make_unique<THxCompartment>();
        compartment->LoadFromXml(child, OptionalIntAttribute(child, u"idx", 0));
        // `existing` is a reference into the hash, and a new key starts as a null pointer.
        // Assigning to it below therefore records the compartment for later elements with the same
        // key.
        THxCompartment*& existing = byKey[CompartmentKey(compartment->MO, compartment->PB, compartment->TR)];
        if (existing) {
            // A compartment just loaded holds exactly the table of its own element. Only that
            // table is moved over: the axes and CannotHaveTable of the first element with this key
            // stand, and those of later ones are dropped.
            HX_CHECK(compartment->Tables.Count() == 1);
            existing->Tables.TakeFrom(compartment->Tables);
        } else {
            // The address must be taken before the move, which empties `compartment`.
            existing = compartment.get();
            read.Add(std::move(compartment));
        }
    }
    // Warnings are gathered aside and appended at the end, so a load that raises adds nothing to
    // the caller's list.
    QStringList found;
    if (database)
        read.CheckAgainst(*database, integration, warnings ? &found : nullptr);
    // Numbering comes after the check, so that tables deleted by it leave no gaps.
    read.RenumberTables();
    Swap(read);
    if (warnings)
        *warnings += found;
}

// Removes whatever refers to a table or column the database does not have. Without `integration`
// only the sort columns are checked; with it, the auxiliary table names and the axes of the import
// method are checked instead. Tables without a name are kept in both cases.
void THxCompartmentList::CheckAgainst(const THxClientDatabase& database, bool integration, QStringList* warnings)
{
    TDatabaseIndex index(database);
    for (int c = 0; c < Count(); ++c) {
        THxCompartmentTableList& tables = GetItem(c)->Tables;
        // Going backwards lets Delete remove the current table without shifting those still to be
        // visited; the sorting loop below does the same.
        for (int t = tables.Count() - 1; t >= 0; --t) {
            THxCompartmentTable& table = *tables[t];
            const THxClientTable* client = table.TableName.isEmpty() ? nullptr : index.Find(table.TableName);
            if (!table.TableName.isEmpty() && !client) {
                Warn(warnings, THxClientDatabase::NoTableMessage(table.TableName));
                tables.Delete(t);
                continue;
            }
            if (!integration) {
                if (!client)
                    continue;
                for (int s = table.Sorting.Count() - 1; s >= 0; --s) {
                    const QString column = table.Sorting[s]->Column;
                    if (index.HasColumn(client, column))
                        continue;
                    Warn(warnings, THxClientDatabase::NoColumnMessage(column, table.TableName));
                    table.Sorting.Delete(s);
                }
                continue;
            }
            // These names are settled before any axes are checked: once a missing view is cleared,
            // the test for an empty view name further down falls back to the intermediate table.
            ClearMissingName(table.IntermediateViewName, index, warnings);
            ClearMissingName(table.IntermediateTableName, index, warnings);
            // A key table that exists takes precedence: the axes are checked against it alone. If
            // it is missing, its name is cleared with a warning and the axes of this table stay
            // unchecked.
            if (!table.KeyTableName.isEmpty()) {
                if (!index.Find(table.KeyTableName)) {
                    ClearMissingName(table.KeyTableName, index, warnings);
                    continue;
                }
                CheckMethodAxes(table, table.KeyTableName, index, warnings);
                continue;
            }
            // An axis must exist in the target table and also in the view or, without a view, in
            // the intermediate table. The passes shorten the same lists, so an axis dropped by the
            // first is not reported again by the second. Empty names are skipped by
            // CheckMethodAxes.
            CheckMethodAxes(table, table.TableName, index, warnings);
            CheckMethodAxes(table, table.IntermediateViewName, index, warnings);
            if (table.IntermediateViewName.isEmpty())
                CheckMethodAxes(table, table.IntermediateTableName, index, warnings);
        }
        // Deleting every table would break the rule that a compartment has at least one, so an
        // unnamed one takes their place.
        if (tables.IsEmpty())
            tables.Add(std::make_unique<THxCompartmentTable>());
    }
}

void THxCompartmentList::SaveToXml(const THxXmlNode& node) const
{
    // A compartment with two tables gives two Compartment elements with the same key and different
    // idx values, which LoadFromXml joins again. Unnamed tables are written too.
    for (int c = 0; c < Count(); ++c)
        for (int t = 0; t < GetItem(c)->Tables.Count(); ++t)
            GetItem(c)->SaveTableToXml(node.AddChild(u"Compartment"), t);
}
