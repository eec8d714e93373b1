/*
 * Keeps credentials by realm: the dictionary finds entries, while the vector owns them.
 */
#include "hxclient/http/AuthCredentialsList.h"

#include "common/containers/SharedComparers.h"

TAuthCredentialsList::TAuthCredentialsList() : m_byRealm(CaseSensitiveStringEqualityComparer())
{
}

void TAuthCredentialsList::Store(const QString& realm, const QString& userName, const QString& password)
{
    TAuthCredentials* credentials = nullptr;
    // A known realm's object is updated in place, so pointers from Find see the new values. After
    // a Remove, a new object is made.
    if (!m_byRealm.TryGetValue(realm, credentials)) {
        m_items.push_back(std::make_unique<TAuthCredentials>());
        credentials = m_items.back().get();
        m_byRealm.Add(realm, credentials);
    }
    credentials->UserName = userName;
    credentials->Password = password;
}

void TAuthCredentialsList::Remove(const QString& realm)
{
    // Only the lookup entry goes; m_items keeps the object alive.
    m_byRealm.Remove(realm);
}

const TAuthCredentials* TAuthCredentialsList::Find(const QString& realm) const
{
    TAuthCredentials* credentials = nullptr;
    return m_byRealm.TryGetValue(realm, credentials) ? credentials : nullptr;
}
