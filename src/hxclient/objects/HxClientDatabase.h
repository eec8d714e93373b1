#pragma once
// The description of the customer's own database that the server sends before
// an action that reads or writes it is edited: tables and views with their
// columns, and the lookups the compartment and action editors check names with.
//
// XML: the database element's children are the tables (any name); a table has
// a required `Name` child, an optional integer `Type` attribute and one `Column`
// child per column (other children ignored) with required `Name` and `Type`
// attributes. Names are compared exactly, case-sensitively, first match wins.

#include "hxclient/objects/HxObjectList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class THxClientColumn : public THxObject {
public:
    QString Name;
    // The server's type name, shown and passed on unchanged.
    QString Type;

    void LoadFromXml(const THxXmlNode& node);
};

// Kinds of client objects (the editors use them as image indices too).
enum : std::uint8_t { hxctNone = 0, hxctTable = 1, hxctView = 2 };

// An object of the server model and the owning list of its columns.
class THxClientTable : public THxObject, public THxObjectListOf<THxClientColumn> {
public:
    QString Name;
    std::uint8_t Type = hxctNone;

    THxClientColumn* GetColumn(int index) const { return GetItem(index); }
    int IndexOfColumn(const QString& name) const;
    THxClientColumn* FindColumn(const QString& name) const;
    QStringList GetColumnNames() const;

    void LoadFromXml(const THxXmlNode& node);
};

class THxClientDatabase : public THxObjectListOf<THxClientTable> {
public:
    THxClientTable* GetTable(int index) const { return GetItem(index); }
    int IndexOfTable(const QString& name) const;
    THxClientTable* FindTable(const QString& name) const;

    // False with the no-table message when the table is missing, false with
    // the no-column message (column, then table) when the column is; true and
    // `message` untouched otherwise. Never raises.
    bool CheckColumn(const QString& tableName, const QString& columnName, QString& message) const;

    void LoadFromXml(const THxXmlNode& node);

    // The warnings the checks against the database give; shared with the
    // compartment check.
    static QString NoTableMessage(const QString& tableName);
    static QString NoColumnMessage(const QString& columnName, const QString& tableName);
};
