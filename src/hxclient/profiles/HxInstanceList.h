#pragma once
// The server-instance profiles of the user: one ".conf" file per instance in
// the "Ombrel/Instances" folder of the local application data, and
// "Ombrel/Instances.conf" naming the instance chosen last.

#include "hxclient/profiles/HxInstance.h"

#include <memory>
#include <vector>

class THxInstanceList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    THxInstance* GetItem(int index) const;
    // The profiles' folder, ending with one "/"; set by LoadAll.
    const QString& Folder() const { return m_folder; }

    // Refills the list from the folder (a missing folder gives an empty list),
    // sorted by name without regard to case.
    void LoadAll();
    // Creates the private folders when needed and saves every profile; false
    // when a folder or a profile could not be written (the others are saved).
    bool SaveAll();
    // Gives the instance a new file name in Folder and takes it.
    THxInstance* AddNew(std::unique_ptr<THxInstance> instance);
    // Frees the profile and deletes its file.
    bool Delete(THxInstance* instance);
    // Exact, case-sensitive; null when absent.
    THxInstance* FindByName(const QString& name) const;

    static QString LoadLastInstance();
    static bool SaveLastInstance(const QString& name);
    // Rewrites every profile when the named instance remembers `login`.
    static void RefreshLogin(const QString& instanceName, const QString& login);

    // The local application-data folder: the program module's, else the
    // user's XDG data folder.
    static QString LocalAppDataFolder();
    static QString ProfilesFolder();
    // Removes what interrupted profile saves left in the profiles' folder
    // (done at start-up; each save also does it).
    static void RemoveStagingFiles();

private:
    std::vector<std::unique_ptr<THxInstance>> m_items;
    QString m_folder = ProfilesFolder();
};
