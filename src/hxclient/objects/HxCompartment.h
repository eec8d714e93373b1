#pragma once
// The compartments of a model: keyed by up to three name levels (MO, PB, TR;
// all empty for the root), with their axes and the integration tables that say
// where and how the compartment's answers go into the client database.
//
// A compartment list travels as one element per (compartment, table) pair:
// a compartment with several tables is several elements with the same key,
// merged on reading. Element and attribute names are matched exactly.

#include "common/base/HxException.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxObjectList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class THxSortingInfo : public THxObject {
public:
    // True ascending, false descending.
    bool Direction = true;
    QString Column;
};

// Sort keys in key order. XML: `Sort` children (any name read) whose text is
// the column and whose `Direction` attribute is "0" for descending.
class THxSortingInfoList : public THxObjectListOf<THxSortingInfo> {
public:
    void Assign(const THxSortingInfoList& source);
    bool SameAs(const THxSortingInfoList& other) const;
    void LoadFromXml(const THxXmlNode& node);
    void SaveToXml(const THxXmlNode& node) const;
};

using THxImportMethodType = int;
enum : THxImportMethodType { hximPivot = 0, hximKeyFields = 1 };

// How a table's rows are imported; written as the children of `Integration`.
class THxImportMethod {
public:
    virtual ~THxImportMethod() = default;
    virtual THxImportMethodType GetType() const = 0;
    virtual QString GetLabel() const = 0;
    virtual void SaveToXml(const THxXmlNode& integration) const = 0;
    virtual void LoadFromXml(const THxXmlNode& integration) = 0;
};

class THxImportPivot : public THxImportMethod {
public:
    // When set, the axes of the last response are used and Axes is not sent.
    bool UseLastResponseAxes = true;
    bool NewRecordsOnly = false;
    QStringList Axes;

    THxImportMethodType GetType() const override { return hximPivot; }
    QString GetLabel() const override;
    void SaveToXml(const THxXmlNode& integration) const override;
    // Both flags read false when missing (not the constructor's values).
    void LoadFromXml(const THxXmlNode& integration) override;
    void Assign(const THxImportPivot& source);
    bool SameAs(const THxImportPivot& other) const;
};

class THxImportKeyFields : public THxImportMethod {
public:
    QStringList KeyAxes;
    QStringList UpdateAxes;
    bool AddDataForNonExistingKeys = false;

    THxImportMethodType GetType() const override { return hximKeyFields; }
    QString GetLabel() const override;
    void SaveToXml(const THxXmlNode& integration) const override;
    void LoadFromXml(const THxXmlNode& integration) override;
    void Assign(const THxImportKeyFields& source);
    bool SameAs(const THxImportKeyFields& other) const;
};

class THxCompartmentTable : public THxObject {
public:
    THxCompartmentTable() = default;

    QString TableName;
    THxSortingInfoList Sorting;
    // Position among all tables of the list (XML `idx`).
    int Index = -1;
    // One of Pivot and KeyFields, or none.
    THxImportMethod* ImportMethod = nullptr;
    THxImportPivot Pivot;
    THxImportKeyFields KeyFields;
    bool PurgeData = false;
    QString IntermediateTableName;
    QString IntermediateViewName;
    QString KeyTableName;
    // 0 empty value, 1 spreadsheet error string, 2 error code, 3 fixed string.
    std::uint8_t ExcelErrorFormat = 0;
    QString ExcelErrorString;

    // The source's selection is followed only when it has one.
    void Assign(const THxCompartmentTable& source);
    std::unique_ptr<THxCompartmentTable> Clone() const;
    bool SameAs(const THxCompartmentTable& other) const;
    bool HasSorting() const { return !Sorting.IsEmpty(); }
    // 0 pivot, 1 key fields; raises EConvertError for any other value.
    void SetImportMethodType(THxImportMethodType type);

    // Reads the table's part of a compartment element (not `idx`).
    void LoadFromXml(const THxXmlNode& node);
    // Writes the table's part of a compartment element (not `idx`).
    void SaveToXml(const THxXmlNode& node) const;
};

class THxCompartmentTableList : public THxObjectListOf<THxCompartmentTable> {
public:
    void Assign(const THxCompartmentTableList& source);
    // Moves the source's tables to the end of this list.
    void TakeFrom(THxCompartmentTableList& source);
    QString GetTableNames(QChar separator) const;
};

class THxCompartment : public THxObject {
public:
    // Holds one new empty table.
    THxCompartment();

    QString MO;
    QString PB;
    QString TR;
    bool CannotHaveTable = false;
    QStringList Axes;
    THxCompartmentTableList Tables;

    // With `keepAxes`, this compartment's axes stay; the tables are replaced
    // by clones of the source's.
    void Assign(const THxCompartment& source, bool keepAxes = false);
    std::unique_ptr<THxCompartment> Clone() const;
    bool IsRoot() const { return MO.isEmpty() && PB.isEmpty() && TR.isEmpty(); }
    bool SameKey(const THxCompartment& other) const;
    bool HasKey(const QString& mo, const QString& pb, const QString& tr) const;
    // "Racine" / "Root" for the root; the full form is "MO | PB | TR" with "Ø"
    // for an empty part; else the most specific non-empty part.
    QString GetDisplayName(bool fullForm) const;

    // Reads one element: the key, flag, axes and its one table, whose Index
    // becomes `index`.
    void LoadFromXml(const THxXmlNode& node, int index);
    // Writes the key and the table at `tableIndex` into a compartment element.
    void SaveTableToXml(const THxXmlNode& node, int tableIndex) const;
};

// The key of a compartment's three name levels together, for lookups by all
// three at once.
QString CompartmentKey(const QString& mo, const QString& pb, const QString& tr);

class THxCompartmentList : public THxObjectListOf<THxCompartment> {
public:
    // Clones of the source's compartments in its order.
    void Assign(const THxCompartmentList& source);
    THxCompartment* Find(const QString& mo, const QString& pb, const QString& tr) const;
    // Raises EHxCompartmentNotFound naming the key when no compartment has it.
    const QStringList& GetAxesOf(const QString& mo, const QString& pb, const QString& tr) const;
    bool GetCannotHaveTable(const QString& mo, const QString& pb, const QString& tr) const;
    // By MO, PB then TR, each locale-aware and case-insensitive, a tie broken
    // by exact comparison so that parts differing only in case stay grouped.
    // Stable.
    void Sort();
    // Every compartment's axes, sorted ignoring case, exact duplicates once.
    QStringList GetAllAxes() const;
    // Gives the named tables of all compartments the indices 1, 2, 3... in
    // ascending order of their current index (equal ones keep list order);
    // returns their count.
    int RenumberTables();

    // Clears, reads the children merging repeated keys, checks against
    // `database` when one is given (adding warnings to `warnings` when given),
    // then renumbers. `integration`: the configuration imports into the
    // database, so the import methods' names are checked too.
    void LoadFromXml(const THxXmlNode& node, const THxClientDatabase* database = nullptr,
                     bool integration = false, QStringList* warnings = nullptr);
    // One `Compartment` child per (compartment, table).
    void SaveToXml(const THxXmlNode& node) const;

private:
    void CheckAgainst(const THxClientDatabase& database, bool integration, QStringList* warnings);
};

// A compartment key that the list does not hold.
class EHxCompartmentNotFound : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void RaiseCompartmentNotFound(const QString& mo, const QString& pb, const QString& tr);
