/*
 * Turns the server's description of the customer's database into tables and columns, and answers
 * name lookups on them. Loading goes top down: the database makes one table per child element and
 * each table makes its columns. Both levels read into a local object and take its content at the
 * end, so an exception from a lower level leaves the caller's object unchanged. The lookups on
 * tables and on columns share one linear scan, and CheckColumn chains the two to choose its
 * warning.
 */
#include "hxclient/objects/HxClientDatabase.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace {

const TLanguageStrings kNoTable = {u"Pas de table \"%s\" dans la base client.", u"No table \"%s\" in client database"};
const TLanguageStrings kNoColumn = {u"Pas de colonne \"%s\" dans la table \"%s\"", u"No column \"%s\" in table \"%s\""};

// A kind outside a byte is not one the editors know: it reads as none rather
// than as a wrapped-around kind.
std::uint8_t KindOf(std::int32_t value)
{
    // Without the range test 257 would wrap to 1 and read as hxctTable; here 257 and -1 both give
    // hxctNone, while 200 is kept as 200.
    return value < 0 || value > 255 ? std::uint8_t{hxctNone} : static_cast<std::uint8_t>(value);
}

// The first item of that exact name, -1 when none.
template <typename List>
int IndexOfName(const List& list, const QString& name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->Name == name)
            return i;
    return -1;
}

template <typename List>
auto FindName(const List& list, const QString& name) -> decltype(list.GetItem(0))
{
    const int i = IndexOfName(list, name);
    return i < 0 ? nullptr : list.GetItem(i);
}

} // namespace

void THxClientColumn::LoadFromXml(const THxXmlNode& node)
{
    Name = RequiredText(node.Attribute(u"Name"), u"Column/@Name");
    Type = RequiredText(node.Attribute(u"Type"), u"Column/@Type");
}

int THxClientTable::IndexOfColumn(const QString& name) const
{
    return IndexOfName(*this, name);
}

THxClientColumn* THxClientTable::FindColumn(const QString& name) const
{
    return FindName(*this, name);
}

QStringList THxClientTable::GetColumnNames() const
{
    QStringList names;
    names.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        names.append(GetItem(i)->Name);
    return names;
}

void THxClientTable::LoadFromXml(const THxXmlNode& node)
{
    // Read aside so that a reply missing a required name leaves the table as
    // it was.
    THxClientTable read;
    read.Name = RequiredText(node.ChildValue(u"Name"), node.Name() + QStringLiteral("/Name"));
    read.Type = KindOf(VariantInt(node.Attribute(u"Type"), 0));
    for (const THxXmlNode& child : node.ChildElements()) {
        if (child.Name() != QLatin1String("Column"))
            continue;
        auto column = std::make_unique<THxClientColumn>();
        column->LoadFromXml(child);
        read.Add(std::move(column));
    }
    // Swap exchanges the column lists only, so the table's own two fields are copied by hand.
    // Nothing from here on parses XML, and the previous columns are destroyed with `read`.
    Name = read.Name;
    Type = read.Type;
    Swap(read);
}

int THxClientDatabase::IndexOfTable(const QString& name) const
{
    return IndexOfName(*this, name);
}

THxClientTable* THxClientDatabase::FindTable(const QString& name) const
{
    return FindName(*this, name);
}

bool THxClientDatabase::CheckColumn(const QString& tableName, const QString& columnName, QString& message) const
{
    const THxClientTable* table = FindTable(tableName);
    if (!table) {
        message = NoTableMessage(tableName);
        return false;
    }
    // The column is looked up only in a table that exists, so a missing table gives its own
    // message and never a second one about the column.
    if (table->IndexOfColumn(columnName) < 0) {
        message = NoColumnMessage(columnName, tableName);
        return false;
    }
    return true;
}

void THxClientDatabase::LoadFromXml(const THxXmlNode& node)
{
    THxClientDatabase read;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto table = std::make_unique<THxClientTable>();
        table->LoadFromXml(child);
        read.Add(std::move(table));
    }
    Swap(read);
}

QString THxClientDatabase::NoTableMessage(const QString& tableName)
{
    return LangTextFmt(kNoTable, tableName);
}

QString THxClientDatabase::NoColumnMessage(const QString& columnName, const QString& tableName)
{
    return LangTextFmt(kNoColumn, columnName, tableName);
}
