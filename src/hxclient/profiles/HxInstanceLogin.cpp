#include "hxclient/profiles/HxInstanceLogin.h"

#include "common/base/HxException.h"

THxInstanceLogin* THxInstanceLoginList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("THxInstanceLoginList.GetItem: index out of range"));
    return m_items[static_cast<size_t>(index)].get();
}

THxInstanceLogin* THxInstanceLoginList::Add(const QString& loginName)
{
    m_items.push_back(std::make_unique<THxInstanceLogin>(loginName));
    return m_items.back().get();
}

THxInstanceLogin* THxInstanceLoginList::FindByName(const QString& loginName) const
{
    for (const auto& login : m_items) {
        if (login->LoginName == loginName)
            return login.get();
    }
    return nullptr;
}
