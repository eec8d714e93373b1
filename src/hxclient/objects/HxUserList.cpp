#include "hxclient/objects/HxUserList.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "hxclient/objects/HxObjectRead.h"

THxUser* THxUserList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(Format(QStringLiteral("THxUserList.GetItem: index %d out of bounds"), index));
    return m_items[static_cast<std::size_t>(index)].get();
}

int THxUserList::Add(std::unique_ptr<THxUser> user)
{
    if (!user)
        throw EArgumentNullException(QStringLiteral("THxUserList.Add: no user"));
    m_items.push_back(std::move(user));
    return Count() - 1;
}

void THxUserList::LoadFromXml(const THxXmlNode& node)
{
    Clear();
    for (const THxXmlNode& child : node.ChildElements()) {
        RequireItemName(node, child, u"Item");
        auto user = std::make_unique<THxUser>();
        user->LoadFromXml(child);
        Add(std::move(user));
    }
}
