#pragma once
// Credentials entered for HTTP authentication, one entry per realm (exact
// comparison). A removed realm's object stays in the owning list until the
// list goes, so a pointer handed out earlier stays valid.

#include "common/containers/StringDictionary.h"

#include <QString>

#include <memory>
#include <vector>

class TAuthCredentials {
public:
    QString UserName;
    QString Password;
};

class TAuthCredentialsList {
public:
    TAuthCredentialsList();
    TAuthCredentialsList(const TAuthCredentialsList&) = delete;
    TAuthCredentialsList& operator=(const TAuthCredentialsList&) = delete;

    void Store(const QString& realm, const QString& userName, const QString& password);
    void Remove(const QString& realm);
    // Null when the realm has none.
    const TAuthCredentials* Find(const QString& realm) const;

private:
    TStringDictionary<TAuthCredentials*> m_byRealm;
    std::vector<std::unique_ptr<TAuthCredentials>> m_items;
};
