/*
 * Copies, compares and stores the tables a spreadsheet report extracts. The list's comparison and
 * XML methods run the same method of each table in list order, so the order survives a save and a
 * reload. A field added to the table has to be handled in Clone, SameAs, LoadFromXml and SaveToXml
 * alike.
 */
#include "hxclient/actions/HxXLOmbTable.h"

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

std::unique_ptr<THxXLOmbTable> THxXLOmbTable::Clone() const
{
    auto table = std::make_unique<THxXLOmbTable>();
    table->Name = Name;
    table->SheetName = SheetName;
    table->Sorting.Assign(Sorting);
    table->QuotePlusMinusStrings = QuotePlusMinusStrings;
    return table;
}

bool THxXLOmbTable::SameAs(const THxXLOmbTable& other) const
{
    return Name == other.Name && SheetName == other.SheetName && QuotePlusMinusStrings == other.QuotePlusMinusStrings &&
           Sorting.SameAs(other.Sorting);
}

void THxXLOmbTable::LoadFromXml(const THxXmlNode& node)
{
    Name = ChildText(node, u"Name");
    SheetName = ChildText(node, u"SheetName");
    // A reload from an element without "Sorting" must not keep the sorting of the earlier load.
    Sorting.Clear();
    if (const THxXmlNode sorting = node.FindChild(u"Sorting"))
        Sorting.LoadFromXml(sorting);
    QuotePlusMinusStrings =
        ReadOptionalInt(node.ChildValue(u"QuotePlusMinusStrings"), u"Table", u"QuotePlusMinusStrings", 1) != 0;
}

void THxXLOmbTable::SaveToXml(const THxXmlNode& node) const
{
    node.AddChildText(u"Name", Name);
    node.AddChildText(u"SheetName", SheetName);
    node.AddChildText(u"QuotePlusMinusStrings", FlagText(QuotePlusMinusStrings));
    if (!Sorting.IsEmpty())
        Sorting.SaveToXml(node.AddChild(u"Sorting"));
}

void THxXLOmbTableList::Delete(int index)
{
    // Called only for its range check, since erasing at an iterator outside the vector is
    // undefined.
    GetItem(index);
    Items().erase(Items().begin() + index);
}

bool THxXLOmbTableList::SameAs(const THxXLOmbTableList& other) const
{
    if (Count() != other.Count())
        return false;
    // Position counts: the same tables in another order are not the same list.
    for (int i = 0; i < Count(); ++i) {
        if (!GetItem(i)->SameAs(*other.GetItem(i)))
            return false;
    }
    return true;
}

void THxXLOmbTableList::LoadFromXml(const THxXmlNode& node)
{
    // Tables go into a local list first, so one that raises while being read leaves the current
    // list untouched.
    THxXLOmbTableList read;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto table = std::make_unique<THxXLOmbTable>();
        table->LoadFromXml(child);
        read.Add(std::move(table));
    }
    Items().swap(read.Items());
}

void THxXLOmbTableList::SaveToXml(const THxXmlNode& node) const
{
    for (const auto& table : Items())
        table->SaveToXml(node.AddChild(u"Table"));
}
