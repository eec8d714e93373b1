/*
 * Reads the server's list of action runs from XML. The list makes an item per child element, has
 * the item read its own fields, and gathers the items in a temporary list that replaces the
 * current content at the end.
 */
#include "hxclient/actions/HxActionExecItem.h"

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

void THxActionExecItem::LoadFromXml(const THxXmlNode& element)
{
    // Any integer is kept: a state this program does not know shows as its number.
    const std::int32_t status = ChildInt(element, u"Status", 0);

    Name = ChildText(element, u"Name");
    // Masking before the cast keeps the low byte: 261 is stored as 5, and -1 as 255.
    Type = static_cast<std::uint8_t>(ChildInt(element, u"Type", 0) & 0xFF);
    AId = ChildInt64(element, u"AId", 0);
    Id = ChildInt64(element, u"ACSId", 0);
    Status = status;
    QueuedTimeStamp = TimeStampOrZero(element, u"QueuedTimeStamp");
    StartTimeStamp = TimeStampOrZero(element, u"StartTimeStamp");
    EndTimeStamp = TimeStampOrZero(element, u"EndTimeStamp");
    DateArrete = ChildDate(element, u"DateArrete");
    PreparedTimeStamp = TimeStampOrZero(element, u"PreparedTimeStamp");
    ErrorText = ChildText(element, u"ErrorText");
    ErrorCode = ChildInt(element, u"ErrorCode", 0);
    Login = ChildText(element, u"Login");
    HasWarning = ChildBool(element, u"HasWarning", false);
}

void THxActionExecItemList::LoadFromXml(const THxXmlNode& element)
{
    // An exception from an item leaves through this local list, before Clear has touched the items
    // already held.
    THxActionExecItemList read;
    for (const THxXmlNode& child : element.ChildElements()) {
        auto item = std::make_unique<THxActionExecItem>(0);
        item->LoadFromXml(child);
        read.Add(std::move(item));
    }
    Clear();
    MoveListItems(read, *this);
}
