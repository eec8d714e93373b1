#include "hxclient/objects/HxPolling.h"

#include "common/base/HxFormat.h"
#include "common/text/XmlDateTime.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

namespace {

// Code 100 and up, in code order.
const char16_t* const kClientKinds[] = {u"HXClient", u"HXWeb", u"HXAdmin", u"HXMobile", u"HXBatch"};
constexpr std::int64_t kFirstClientCode = 100;

// A time child read as UTC and turned into local time; a text that is not a
// date-time names the element and the value.
TDateTime ReadTime(const THxXmlNode& node, QStringView name, const QString& text)
{
    return ReadDateTime(text, node.Name(), name);
}

// A child that must be there; an empty one reads as 0 (no time).
TDateTime RequiredTime(const THxXmlNode& node, QStringView name)
{
    const THxXmlValue text = ReadRequiredChild(node, name).Value();
    return text && !text->isEmpty() ? ReadTime(node, name, *text) : 0;
}

// 0 (no time) when the child is missing or empty.
TDateTime OptionalTime(const THxXmlNode& node, QStringView name)
{
    const THxXmlValue text = node.ChildValue(name);
    return text ? ReadTime(node, name, *text) : 0;
}

// Reads every child into a new item and puts the items in place only once all
// of them have been read.
template <typename Item, typename List>
void LoadItems(List& list, const THxXmlNode& node)
{
    std::vector<std::unique_ptr<Item>> items;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto item = std::make_unique<Item>();
        item->LoadFromXml(child);
        items.push_back(std::move(item));
    }
    list.Items().swap(items);
}

} // namespace

void THxPolling::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    const std::int64_t id =
        ReadOptionalInt64(ReadRequiredText(node.ChildValue(u"Id"), element, u"Id"), element, u"Id", 0);
    const TDateTime start = RequiredTime(node, u"StartTimeStamp");
    const TDateTime end = RequiredTime(node, u"EndTimeStamp");
    // Any integer is kept: a state this program does not know shows as its number.
    const std::int32_t status = ReadRequiredInt(node.ChildValue(u"Status"), element, u"Status");
    Id = id;
    StartTimeStamp = start;
    EndTimeStamp = end;
    Status = status;
}

void THxPollingList::LoadFromXml(const THxXmlNode& node)
{
    LoadItems<THxPolling>(*this, node);
}

void THxSessionHisto::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    THxSessionHisto read;
    read.Id = ChildText(node, u"Id");
    read.Login = ChildText(node, u"Login");
    read.IP = ChildText(node, u"IP");
    read.HName = ChildText(node, u"HName");
    read.Privilege = ReadOptionalInt(node.ChildValue(u"Privilege"), element, u"Privilege", 0);
    read.On = OptionalTime(node, u"On");
    read.Out = OptionalTime(node, u"Out");
    read.ALO = ReadOptionalInt64(node.ChildValue(u"ALO"), element, u"ALO", 0) != 0;
    read.ClientKind = ClientKindName(ChildInt64(node, u"ClientCode", 0));
    *this = read;
}

QString THxSessionHisto::ClientKindName(std::int64_t code)
{
    const std::int64_t index = code - kFirstClientCode;
    if (index < 0 || index >= static_cast<std::int64_t>(std::size(kClientKinds)))
        return QStringLiteral("?");
    return QString::fromUtf16(kClientKinds[index]);
}

void THxSessionHistoList::LoadFromXml(const THxXmlNode& node)
{
    LoadItems<THxSessionHisto>(*this, node);
}
