#pragma once
// One table or view of the client database that a spreadsheet report
// extracts into a sheet of its own, and the tables in sheet order.
//
// XML: a "Table" element per table with the children "Name", "SheetName",
// "QuotePlusMinusStrings" and, only for a sorted table, "Sorting". Reading
// takes every child of the list element as a table, whatever its name.

#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>

#include <memory>

class THxXLOmbTable {
public:
    QString Name;
    QString SheetName;
    THxSortingInfoList Sorting;
    // Passed to the server with the table.
    bool QuotePlusMinusStrings = true;

    std::unique_ptr<THxXLOmbTable> Clone() const;
    bool SameAs(const THxXLOmbTable& other) const;
    // A "QuotePlusMinusStrings" that is not an integer raises EConvertError.
    void LoadFromXml(const THxXmlNode& node);
    void SaveToXml(const THxXmlNode& node) const;
};

class THxXLOmbTableList : public THxOwnedList<THxXLOmbTable> {
public:
    THxXLOmbTableList() : THxOwnedList<THxXLOmbTable>("THxXLOmbTableList") {}

    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    void Delete(int index);
    bool SameAs(const THxXLOmbTableList& other) const;
    // Replaces the list only when every table read.
    void LoadFromXml(const THxXmlNode& node);
    void SaveToXml(const THxXmlNode& node) const;
};
