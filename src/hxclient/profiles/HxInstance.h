#pragma once
// One server-instance profile: its connection parameters and the logins used
// on it, kept in a "key=value" file of its own.

#include "hxclient/profiles/HxInstanceLogin.h"
#include "hxclient/profiles/HxInstanceParams.h"

#include <memory>

class THxInstance {
public:
    THxInstance() = default;
    THxInstance(const THxInstance&) = delete;
    THxInstance& operator=(const THxInstance&) = delete;

    THxInstanceParams Params;
    THxInstanceLoginList Logins;
    // One of Logins, or null.
    THxInstanceLogin* LastLogin = nullptr;
    // Empty for a profile never saved nor added to a list.
    QString FileName;

    // The login of that exact name (appended when absent) becomes LastLogin.
    void SelectLogin(const QString& loginName);

    // Null when the file lacks a required key.
    static std::unique_ptr<THxInstance> LoadFromFile(const QString& path);
    // Writes every key to FileName (nothing without one). The keys are written
    // to a private copy that replaces the file only once all of them are in,
    // so a failure leaves the old profile whole; false then. Copies that
    // interrupted saves left in the folder are removed first.
    bool SaveToFile() const;
    // Removes the copies that interrupted saves left in `folder`.
    static void RemoveStagingFiles(const QString& folder);

private:
    bool WriteKeys(const QString& path) const;
    void ReadLogins(const class TOmbConfFile& file);
};
