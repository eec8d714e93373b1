/*
 * Rebuilds the list of actions from XML. The type of a child element selects the class through the
 * factory, the new action reads its common fields, and the finished temporary list replaces the
 * current content.
 */
#include "hxclient/actions/HxActionList.h"

#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

void THxActionList::LoadFromXml(const THxXmlNode& element, const THxActionFactory& factory)
{
    THxActionList read;
    for (const THxXmlNode& child : element.ChildElements()) {
        // The low byte selects the class, so 261 creates the action of type 5. An absent "Type"
        // reads as 0, the campaign launch.
        const auto type = static_cast<std::uint8_t>(ChildInt(child, u"Type", 0) & 0xFF);
        std::unique_ptr<THxAction> action = factory.CreateAction(type, 0);
        action->ReadBaseXml(child);
        read.Add(std::move(action));
    }
    Clear();
    MoveListItems(read, *this);
}

void THxActionList::LoadFromXml(const THxXmlNode& element)
{
    LoadFromXml(element, StandardActionFactory());
}
