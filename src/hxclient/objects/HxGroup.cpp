/*
 * Reads, compares, copies and writes user groups, their row filters per model, and the matrix of
 * the groups a user has for each model. Loading parses into local objects first and hands them
 * over only once everything has been read, so an exception on the way leaves the target unchanged.
 * Copies are deep: lists clone their items one by one. The matrix refers to models and groups by
 * their position in the two lists, so ResizeMatrix must run after the lists are filled and before
 * SetRight is called.
 */
#include "hxclient/objects/HxGroup.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <algorithm>

namespace {

// Each text names the table and the column in the order its wording needs
// them; both are given the column first.
const TLanguageStrings kNoTable = {u"La base client ne contient pas de table \"%s\".",
                                   u"Table \"%s\" not found in client database"};
const TLanguageStrings kNoColumn = {u"La table \"%1:s\" ne contient pas de colonne \"%0:s\".",
                                    u"Column \"%0:s\" not found in table \"%1:s\""};

// GetAxesText and SetAxesText share this character, which is also the one the XML carries in
// AxesFiltrants.
const QChar kAxesSeparator = QLatin1Char(';');

std::int64_t RequiredInt64(const THxXmlValue& value, QStringView element, QStringView item)
{
    // The required read comes first, so that a missing value raises instead of becoming the
    // default 0 of the optional read.
    return ReadOptionalInt64(ReadRequiredText(value, element, item), element, item, 0);
}

// The child must be there; its text may be empty.
QString RequiredChildText(const THxXmlNode& node, QStringView name)
{
    return NodeText(ReadRequiredChild(node, name));
}

// Ordinal comparison of the upper-case forms, unit by unit.
int CompareOrdinalIgnoreCase(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // Units are mapped one at a time, without any locale, so the order is the same on every
    // machine: "abc" comes before "ABD" because C is below D at the third unit.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // All shared units are equal, so the shorter text comes first: "ab" before "ABC". Only equal
    // lengths give 0.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Takes the list by value, so that sorting for a comparison never reorders the caller's columns.
QStringList SortedIgnoringCase(QStringList list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

// Deep copy in the same order. The result is complete before a caller assigns it, so a Clone that
// raises leaves the caller's list as it was.
template <typename T>
std::vector<std::unique_ptr<T>> CloneItems(const std::vector<std::unique_ptr<T>>& items)
{
    std::vector<std::unique_ptr<T>> copies;
    copies.reserve(items.size());
    for (const auto& item : items)
        copies.push_back(item->Clone());
    return copies;
}

} // namespace

// --- THxModelFilter ---------------------------------------------------------

void THxModelFilter::Assign(const THxModelFilter& source)
{
    // Clone and LoadFromXml both pass through here: a field added to the class but not to this
    // method would be lost by both without any error.
    ModelId = source.ModelId;
    ModelType = source.ModelType;
    Name = source.Name;
    TableName = source.TableName;
    AxeFilterIdentifiant = source.AxeFilterIdentifiant;
    AxesFiltrants = source.AxesFiltrants;
}

std::unique_ptr<THxModelFilter> THxModelFilter::Clone() const
{
    auto copy = std::make_unique<THxModelFilter>();
    copy->Assign(*this);
    return copy;
}

bool THxModelFilter::SameAs(const THxModelFilter& other) const
{
    if (ModelId != other.ModelId || ModelType != other.ModelType || Name != other.Name ||
        TableName != other.TableName || AxeFilterIdentifiant != other.AxeFilterIdentifiant ||
        AxesFiltrants.size() != other.AxesFiltrants.size())
        return false;
    // The order of the columns carries no meaning: "b;A" and "A;b" both sort to A, b and are
    // equal. The final comparison is exact, so "a" and "A" still differ.
    return SortedIgnoringCase(AxesFiltrants) == SortedIgnoringCase(other.AxesFiltrants);
}

QString THxModelFilter::GetAxesText() const
{
    return AxesFiltrants.join(kAxesSeparator);
}

void THxModelFilter::SetAxesText(const QString& text)
{
    AxesFiltrants.clear();
    // Splitting an empty text would give one empty piece, and so one column without a name;
    // returning here gives no column at all.
    if (text.isEmpty())
        return;
    for (const QString& piece : text.split(kAxesSeparator))
        AxesFiltrants << piece.trimmed();
}

void THxModelFilter::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    // Everything is read into a separate filter, and the Assign at the end is the only step that
    // touches this one.
    THxModelFilter read;
    read.ModelId = RequiredInt64(node.Attribute(u"MId"), element, u"MId");
    read.ModelType = ReadRequiredInt(node.Attribute(u"Type"), element, u"Type");
    read.Name = RequiredChildText(node, u"Name");
    const THxXmlNode item = ReadRequiredChild(node, u"ItemFilter");
    read.TableName = RequiredChildText(item, u"TableName");
    read.AxeFilterIdentifiant = RequiredChildText(item, u"AxeFilterIdentifiant");
    // Goes through SetAxesText so that the columns are split and trimmed as they are for any other
    // caller.
    read.SetAxesText(RequiredChildText(item, u"AxesFiltrants"));
    Assign(read);
}

bool THxModelFilter::Validate(const THxClientDatabase* database, QString& message) const
{
    HX_CHECK(database != nullptr);
    const THxClientTable* table = database->FindTable(TableName);
    if (!table) {
        message = LangTextFmt(kNoTable, TableName);
        return false;
    }
    // The identifier column is put first, then the filtering columns in their own order; the loop
    // stops at the first one missing, so this order decides which problem is reported.
    QStringList columns{AxeFilterIdentifiant};
    columns << AxesFiltrants;
    for (const QString& column : columns) {
        if (!table->FindColumn(column)) {
            message = LangTextFmt(kNoColumn, column, TableName);
            return false;
        }
    }
    // On success the message is not touched and keeps whatever the caller had in it.
    return true;
}

// --- THxModelFilterList -----------------------------------------------------

THxModelFilter* THxModelFilterList::FindByModel(std::int64_t modelId) const
{
    for (const auto& filter : Items()) {
        if (filter->ModelId == modelId)
            return filter.get();
    }
    return nullptr;
}

void THxModelFilterList::Assign(const THxModelFilterList& source)
{
    // The clones are made before the old filters are replaced; assigning a list to itself would
    // only swap its filters for copies and leave callers' pointers dangling.
    if (&source != this)
        Items() = CloneItems(source.Items());
}

bool THxModelFilterList::SameAs(THxModelFilterList& other)
{
    // Lists of different lengths return here, before any sorting, and so keep their order.
    if (Count() != other.Count())
        return false;
    const auto byModel = [](const auto& a, const auto& b) { return a->ModelId < b->ModelId; };
    // Sorting both lists pairs the filters by model: identifiers 3, 1 and 1, 3 both become 1, 3.
    // The filter objects stay where they are in memory, so pointers to them remain valid, but an
    // index taken before the call may now name another filter.
    std::stable_sort(Items().begin(), Items().end(), byModel);
    std::stable_sort(other.Items().begin(), other.Items().end(), byModel);
    for (int i = 0; i < Count(); ++i) {
        if (!GetItem(i)->SameAs(*other.GetItem(i)))
            return false;
    }
    return true;
}

void THxModelFilterList::LoadFromXml(const THxXmlNode& node)
{
    std::vector<std::unique_ptr<THxModelFilter>> read;
    // The name of the child element is not checked: each child must read as a filter, otherwise
    // the whole load fails.
    for (const THxXmlNode& child : node.ChildElements()) {
        auto filter = std::make_unique<THxModelFilter>();
        filter->LoadFromXml(child);
        read.push_back(std::move(filter));
    }
    // The previous filters end up in the local list and are destroyed when the method returns, so
    // pointers obtained from FindByModel before the load must not be used afterwards.
    Items().swap(read);
}

// --- THxGroup ---------------------------------------------------------------

void THxGroup::Assign(const THxGroup& source)
{
    if (&source == this)
        return;
    Id = source.Id;
    Name = source.Name;
    Rights.Assign(source.Rights);
    Filters.Assign(source.Filters);
}

std::unique_ptr<THxGroup> THxGroup::Clone() const
{
    // Deleted keeps its initial false in the copy, because Assign leaves it out.
    auto copy = std::make_unique<THxGroup>(Id);
    copy->Assign(*this);
    return copy;
}

bool THxGroup::SameAs(THxGroup& other)
{
    // The filters come last, so they are compared, and sorted, only when identifier, name and
    // rights already match. Deleted plays no part.
    return Id == other.Id && Name == other.Name && Rights.SameAs(other.Rights) && Filters.SameAs(other.Filters);
}

void THxGroup::LoadFromXml(const THxXmlNode& node, bool withFilters)
{
    const QString element = node.Name();
    const std::int64_t id = RequiredInt64(node.Attribute(u"GId"), element, u"GId");
    const QString name = RequiredChildText(node, u"Name");
    const QString rightsText = ReadRequiredText(node.Attribute(u"Rights"), element, u"Rights");
    // Parsed into a local object, so that a rights text refused halfway cannot leave the group
    // with part of its rights changed.
    THxRights rights;
    try {
        rights.FromString(rightsText);
    } catch (const Exception& e) {
        // Rewrapped to add the element and the offending text, which is cut to 64 characters to
        // keep the message short; the reason given by the original exception is kept in
        // parentheses.
        throw EConvertError(Format(QStringLiteral("%s: Rights \"%s\" is not a rights text (%s)"), element,
                                   rightsText.left(64), e.Message()));
    }
    THxModelFilterList filters;
    const THxXmlNode filtersNode = node.FindChild(u"Filters");
    // Without a Filters child, or when the caller does not want filters, the local list stays
    // empty and the swap below still happens: the group's former filters are dropped, not kept.
    if (withFilters && !filtersNode.IsNull())
        filters.LoadFromXml(filtersNode);
    // Nothing is written to the group before this point, since all the parsing that can raise is
    // done.
    Id = id;
    Name = name;
    Rights.Assign(rights);
    Filters.Items().swap(filters.Items());
}

// --- THxGroupList -----------------------------------------------------------

std::unique_ptr<THxGroupList> THxGroupList::Clone() const
{
    auto copy = std::make_unique<THxGroupList>();
    copy->Items() = CloneItems(Items());
    return copy;
}

THxGroup* THxGroupList::FindByName(const QString& name) const
{
    for (const auto& group : Items()) {
        // Groups marked Deleted are passed over, so a name held only by such a group counts as not
        // found, while FindById still returns that group.
        if (!group->Deleted && group->Name.compare(name, Qt::CaseInsensitive) == 0)
            return group.get();
    }
    return nullptr;
}

THxGroup* THxGroupList::FindById(std::int64_t id) const
{
    for (const auto& group : Items()) {
        if (group->Id == id)
            return group.get();
    }
    return nullptr;
}

void THxGroupList::LoadFromXml(const THxXmlNode& node)
{
    std::vector<std::unique_ptr<THxGroup>> read;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto group = std::make_unique<THxGroup>();
        // Uses the default for withFilters, so the filters of each group are read too, and a bad
        // filter makes the whole list fail.
        group->LoadFromXml(child);
        read.push_back(std::move(group));
    }
    // Stable, so that groups whose names differ only by case keep the reply's
    // order from one load to the next.
    std::stable_sort(read.begin(), read.end(),
                     [](const auto& a, const auto& b) { return CompareOrdinalIgnoreCase(a->Name, b->Name) < 0; });
    Items().swap(read);
}

void THxGroupList::SaveToXml(const THxXmlNode& node, bool identifiersOnly) const
{
    // Groups are written in list order, and Deleted is not consulted: a group marked with it is
    // written like the others.
    for (const auto& group : Items()) {
        const THxXmlNode g = node.AddChild(u"Group");
        g.SetAttribute(u"GId", QString::number(group->Id));
        if (identifiersOnly)
            continue;
        g.SetAttribute(u"Rights", group->Rights.ToString());
        g.AddChildText(u"Name", group->Name);
        const THxXmlNode filters = g.AddChild(u"Filters");
        // THxModelFilter::LoadFromXml requires a Type and a Name, which are not written here, so
        // it cannot read this output back.
        for (const auto& filter : group->Filters.Items()) {
            const THxXmlNode model = filters.AddChild(u"Model");
            model.SetAttribute(u"MId", QString::number(filter->ModelId));
            const THxXmlNode item = model.AddChild(u"ItemFilter");
            item.AddChildText(u"TableName", filter->TableName);
            item.AddChildText(u"AxeFilterIdentifiant", filter->AxeFilterIdentifiant);
            item.AddChildText(u"AxesFiltrants", filter->GetAxesText());
        }
    }
}

// --- THxUserModelsGroupsMapping ---------------------------------------------

void THxUserModelsGroupsMapping::ResizeMatrix()
{
    // Clears every right as well as setting the number of rows. Each row starts empty, which
    // stands for false in all its columns.
    m_rows.assign(static_cast<std::size_t>(Models.Count()), {});
    // Kept apart because a row lists only the groups that are set, so its length says nothing
    // about the width of the matrix.
    m_columns = Groups.Count();
}

void THxUserModelsGroupsMapping::CheckIndices(int modelIndex, int groupIndex) const
{
    if (modelIndex < 0 || modelIndex >= Models.Count())
        throw EArgumentOutOfRangeException(
            Format(QStringLiteral("THxUserModelsGroupsMapping.CheckIndices: AMIndex=%d out of bounds"), modelIndex));
    if (groupIndex < 0 || groupIndex >= Groups.Count())
        throw EArgumentOutOfRangeException(
            Format(QStringLiteral("THxUserModelsGroupsMapping.CheckIndices: AGIndex=%d out of bounds"), groupIndex));
}

void THxUserModelsGroupsMapping::CheckCell(int modelIndex, int groupIndex) const
{
    CheckIndices(modelIndex, groupIndex);
    // Models or groups added since the last resize have no cells yet.
    const int rows = static_cast<int>(m_rows.size());
    // With a matrix sized for 3 groups, a fourth group added later has index 3: it passes
    // CheckIndices but raises here until ResizeMatrix is called.
    if (modelIndex >= rows || groupIndex >= m_columns)
        throw EArgumentOutOfRangeException(Format(
            QStringLiteral("THxUserModelsGroupsMapping: cell %d,%d beyond the matrix %dx%d; resize it first"),
            modelIndex, groupIndex, rows, m_columns));
}

bool THxUserModelsGroupsMapping::GetRight(int modelIndex, int groupIndex) const
{
    CheckCell(modelIndex, groupIndex);
    const std::vector<int>& row = m_rows[static_cast<std::size_t>(modelIndex)];
    // The binary search depends on the ascending order that SetRight maintains.
    return std::binary_search(row.begin(), row.end(), groupIndex);
}

void THxUserModelsGroupsMapping::SetRight(int modelIndex, int groupIndex, bool value)
{
    CheckCell(modelIndex, groupIndex);
    std::vector<int>& row = m_rows[static_cast<std::size_t>(modelIndex)];
    // Finds the first index not below groupIndex, which is both the place to look for it and the
    // place to insert it. In a row 0, 2 the search for 1 stops at 2, and inserting there gives 0,
    // 1, 2. Setting a right that is already set, or clearing one that is not, changes nothing, so
    // a row never holds duplicates.
    const auto at = std::lower_bound(row.begin(), row.end(), groupIndex);
    const bool present = at != row.end() && *at == groupIndex;
    if (value && !present)
        row.insert(at, groupIndex);
    else if (!value && present)
        row.erase(at);
}

void THxUserModelsGroupsMapping::Assign(const THxUserModelsGroupsMapping& source)
{
    // Without this test the Clear below would destroy the models about to be copied.
    if (&source == this)
        return;
    Models.Clear();
    for (int i = 0; i < source.Models.Count(); ++i)
        Models.Add(source.Models[i]->Clone());
    Groups.Items() = CloneItems(source.Groups.Items());
    // The rows hold positions, not pointers, so they can be copied as they are: the cloned lists
    // have the same order as the source.
    m_rows = source.m_rows;
    m_columns = source.m_columns;
}

std::unique_ptr<THxUserModelsGroupsMapping> THxUserModelsGroupsMapping::Clone() const
{
    auto copy = std::make_unique<THxUserModelsGroupsMapping>();
    copy->Assign(*this);
    return copy;
}

bool THxUserModelsGroupsMapping::SameAs(const THxUserModelsGroupsMapping& other) const
{
    if (Models.Count() != other.Models.Count() || Groups.Count() != other.Groups.Count())
        return false;
    for (int i = 0; i < Models.Count(); ++i) {
        // Only identifiers are compared; a different name, project or rights text does not make
        // two mappings differ.
        if (Models[i]->Id != other.Models[i]->Id)
            return false;
    }
    for (int i = 0; i < Groups.Count(); ++i) {
        if (Groups.GetItem(i)->Id != other.Groups.GetItem(i)->Id)
            return false;
    }
    // Rows are sorted and free of duplicates, so equal rights always give equal vectors.
    return m_rows == other.m_rows && m_columns == other.m_columns;
}

void THxUserModelsGroupsMapping::LoadFromXml(const THxXmlNode& node)
{
    THxUserModelsGroupsMapping read;
    for (const THxXmlNode& child : node.FindChild(u"Models").ChildElements()) {
        const QString element = child.Name();
        auto model = std::make_unique<THxModel>(RequiredInt64(child.Attribute(u"MId"), element, u"MId"));
        model->Type = ReadRequiredInt(child.Attribute(u"Type"), element, u"Type");
        model->Project = ReadRequiredText(child.Attribute(u"Project"), element, u"Project");
        model->Name = NodeText(child);
        read.Models.Add(std::move(model));
    }
    for (const THxXmlNode& child : node.FindChild(u"Groups").ChildElements()) {
        auto group = std::make_unique<THxGroup>();
        // Filters are not wanted here, so a Filters child in the reply is ignored.
        group->LoadFromXml(child, false);
        read.Groups.Add(std::move(group));
    }
    // Must come after both lists are complete and before the first SetRight, which would otherwise
    // find no cells and raise.
    read.ResizeMatrix();
    for (const THxXmlNode& modelNode : node.FindChild(u"UserRights").ChildElements()) {
        const std::int64_t modelId = RequiredInt64(modelNode.Attribute(u"MId"), modelNode.Name(), u"MId");
        int modelIndex = 0;
        // A linear search turns the identifier into a position; reaching Count means the model is
        // not listed. The first model wins if an identifier occurs twice.
        while (modelIndex < read.Models.Count() && read.Models[modelIndex]->Id != modelId)
            ++modelIndex;
        if (modelIndex == read.Models.Count())
            throw Exception(Format(QStringLiteral("%s.LoadFromXml: Cannot find model %d"),
                                   "THxUserModelsGroupsMapping", static_cast<long long>(modelId)));
        for (const THxXmlNode& groupNode : modelNode.ChildElements()) {
            const std::int64_t groupId = RequiredInt64(groupNode.Attribute(u"GId"), groupNode.Name(), u"GId");
            int groupIndex = 0;
            while (groupIndex < read.Groups.Count() && read.Groups.GetItem(groupIndex)->Id != groupId)
                ++groupIndex;
            if (groupIndex == read.Groups.Count())
                throw Exception(Format(QStringLiteral("%s.LoadFromXml: Cannot find group %d"),
                                       "THxUserModelsGroupsMapping", static_cast<long long>(groupId)));
            // A group repeated under the same model is harmless, because setting a right twice has
            // no effect.
            read.SetRight(modelIndex, groupIndex, true);
        }
    }
    // Lists, rows and width are taken over together, since the rows make sense only with the lists
    // they were built from.
    Models.Swap(read.Models);
    Groups.Items().swap(read.Groups.Items());
    m_rows.swap(read.m_rows);
    m_columns = read.m_columns;
}

void THxUserModelsGroupsMapping::SaveToXml(const THxXmlNode& node) const
{
    for (std::size_t m = 0; m < m_rows.size(); ++m) {
        // A model without groups gets no element; LoadFromXml reads the absence of a model in
        // UserRights as no rights.
        if (m_rows[m].empty())
            continue;
        const THxXmlNode model = node.AddChild(u"Model");
        model.SetAttribute(u"MId", QString::number(Models[static_cast<int>(m)]->Id));
        for (int g : m_rows[m])
            model.AddChild(u"Group").SetAttribute(u"GId", QString::number(Groups.GetItem(g)->Id));
    }
}
