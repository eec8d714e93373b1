#pragma once
// A group of users: a name, a set of rights and, per model, an optional row
// filter on a table of the client database.
//
// Group XML read: attribute GId (64-bit) and Rights (rights text), child Name,
// all required, and an optional child Filters whose children are the model
// filters. A model filter: attributes MId (64-bit) and Type (integer), child
// Name and child ItemFilter holding TableName, AxeFilterIdentifiant and
// AxesFiltrants (the filtering columns joined with ";"), all required.
//
// Group list XML written: one "Group" child per group with GId and, unless
// only the identifiers are asked for, Rights, Name and Filters (one "Model" per
// filter with MId and its ItemFilter; the filter's type and name are not sent).
//
// A user's groups per model (THxUserModelsGroupsMapping) read from children
// Models (MId, Type and Project attributes, the name as text), Groups (GId,
// Name, Rights) and UserRights (one child per model, by MId, holding one child
// per group of the user, by GId); written as one "Model" child (MId) per model
// that has a group, holding one "Group" child (GId) per group, in list order.

#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxNamedObject.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/objects/HxRights.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class THxClientDatabase;

class THxModelFilter {
public:
    std::int64_t ModelId = 0;
    std::int32_t ModelType = 0;
    QString Name;
    // The client table, the column of it that identifies a row, and the
    // filtering columns.
    QString TableName;
    QString AxeFilterIdentifiant;
    QStringList AxesFiltrants;

    void Assign(const THxModelFilter& source);
    std::unique_ptr<THxModelFilter> Clone() const;
    // Same model, type, name, table and identifier column (exactly), and the
    // same filtering columns in any order (compared exactly once both sides
    // are sorted ignoring case).
    bool SameAs(const THxModelFilter& other) const;

    // The filtering columns joined with ";".
    QString GetAxesText() const;
    // Split on ";", each piece trimmed: " x ;y; " gives x, y and an empty
    // third column; an empty text gives none.
    void SetAxesText(const QString& text);

    // A missing value or an identifier that is not an integer raises naming
    // the element and the value; the filter is then left as it was.
    void LoadFromXml(const THxXmlNode& node);

    // False with the first problem: the table missing from `database`, then
    // the identifier column, then each filtering column in order, missing from
    // that table (names compared exactly). Never raises; `database` is required.
    bool Validate(const THxClientDatabase* database, QString& message) const;
};

class THxModelFilterList : public THxOwnedList<THxModelFilter> {
public:
    THxModelFilterList() : THxOwnedList("THxModelFilterList") {}

    // The first filter of that model, or none.
    THxModelFilter* FindByModel(std::int64_t modelId) const;
    void Assign(const THxModelFilterList& source);
    // Both lists are sorted in place by model identifier (equal identifiers
    // keep their order) and compared pair by pair.
    bool SameAs(THxModelFilterList& other);
    // Any failure raises and leaves the list as it was.
    void LoadFromXml(const THxXmlNode& node);
};

class THxGroup : public THxNamedObject {
public:
    using THxNamedObject::THxNamedObject;

    THxRights Rights;
    THxModelFilterList Filters;
    // Set by the group editor; the group stays listed until the changes are
    // committed.
    bool Deleted = false;

    // Copies all but Deleted.
    void Assign(const THxGroup& source);
    std::unique_ptr<THxGroup> Clone() const;
    // Sorts both filter lists (see THxModelFilterList::SameAs).
    bool SameAs(THxGroup& other);

    // GId, Name and Rights, then the filters when `withFilters`. A missing
    // value, an identifier that is not an integer or a rights text longer than
    // the rights raises naming the element and the value; the group is then
    // left as it was.
    void LoadFromXml(const THxXmlNode& node, bool withFilters = true);
};

class THxGroupList : public THxOwnedList<THxGroup> {
public:
    THxGroupList() : THxOwnedList("THxGroupList") {}

    std::unique_ptr<THxGroupList> Clone() const;
    // The first group not deleted whose name equals `name` ignoring case.
    THxGroup* FindByName(const QString& name) const;
    // The first group with that identifier, deleted or not.
    THxGroup* FindById(std::int64_t id) const;

    // One group per child element, then sorted by name ignoring case (equal
    // names keep the document's order). Any failure raises and leaves the list
    // as it was.
    void LoadFromXml(const THxXmlNode& node);
    void SaveToXml(const THxXmlNode& node, bool identifiersOnly) const;
};

class THxUserModelsGroupsMapping {
public:
    THxUserModelsGroupsMapping() = default;
    THxUserModelsGroupsMapping(const THxUserModelsGroupsMapping&) = delete;
    THxUserModelsGroupsMapping& operator=(const THxUserModelsGroupsMapping&) = delete;

    // Identifier, type, project and name only.
    THxModelList Models;
    // Identifier, name and rights only, in the reply's order.
    THxGroupList Groups;

    // Models x groups, all false.
    void ResizeMatrix();
    // Raises EArgumentOutOfRangeException for a model index, then a group
    // index, outside the lists.
    void CheckIndices(int modelIndex, int groupIndex) const;
    bool GetRight(int modelIndex, int groupIndex) const;
    void SetRight(int modelIndex, int groupIndex, bool value);

    void Assign(const THxUserModelsGroupsMapping& source);
    std::unique_ptr<THxUserModelsGroupsMapping> Clone() const;
    // Same model identifiers and group identifiers in order, same matrix.
    bool SameAs(const THxUserModelsGroupsMapping& other) const;

    // A missing value, an identifier that is not an integer, or a model or
    // group of UserRights that the lists do not hold ("Cannot find model" /
    // "Cannot find group") raises; the mapping is then left as it was.
    void LoadFromXml(const THxXmlNode& node);
    void SaveToXml(const THxXmlNode& node) const;

private:
    // Checks the indices against the lists and the matrix's size.
    void CheckCell(int modelIndex, int groupIndex) const;

    // Per model, the indices of its groups in ascending order: the size
    // follows what the reply holds, not models times groups.
    std::vector<std::vector<int>> m_rows;
    int m_columns = 0;
};
