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
    return value < 0 || value > 255 ? std::uint8_t{hxctNone} : static_cast<std::uint8_t>(value);
}

} // namespace

void THxClientColumn::LoadFromXml(const THxXmlNode& node)
{
    Name = RequiredText(node.Attribute(u"Name"), u"Column/@Name");
    Type = RequiredText(node.Attribute(u"Type"), u"Column/@Type");
}

int THxClientTable::IndexOfColumn(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Name == name)
            return i;
    return -1;
}

THxClientColumn* THxClientTable::FindColumn(const QString& name) const
{
    const int i = IndexOfColumn(name);
    return i < 0 ? nullptr : GetItem(i);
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
    Name = read.Name;
    Type = read.Type;
    Swap(read);
}

int THxClientDatabase::IndexOfTable(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Name == name)
            return i;
    return -1;
}

THxClientTable* THxClientDatabase::FindTable(const QString& name) const
{
    const int i = IndexOfTable(name);
    return i < 0 ? nullptr : GetItem(i);
}

bool THxClientDatabase::CheckColumn(const QString& tableName, const QString& columnName, QString& message) const
{
    const THxClientTable* table = FindTable(tableName);
    if (!table) {
        message = NoTableMessage(tableName);
        return false;
    }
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
