#include "hxclient/profiles/HxInstanceList.h"

#include "common/base/HxException.h"
#include "common/settings/OmbConfFile.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "common/system/PlatformFolders.h"
#include "common/text/Collation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

QString OmbrelFolder()
{
    return THxInstanceList::LocalAppDataFolder() + QStringLiteral("/Ombrel");
}

QString LastInstanceFileName()
{
    return OmbrelFolder() + QStringLiteral("/Instances.conf");
}

} // namespace

QString THxInstanceList::LocalAppDataFolder()
{
    if (const TOmbModuleHXClient* module = ProgramModule())
        return module->LocalAppDataFolder();
    return TPlatformFolders::FromEnvironment().DataHome;
}

QString THxInstanceList::ProfilesFolder()
{
    return OmbrelFolder() + QStringLiteral("/Instances/");
}

void THxInstanceList::RemoveStagingFiles()
{
    THxInstance::RemoveStagingFiles(QDir::cleanPath(ProfilesFolder()));
}

THxInstance* THxInstanceList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("THxInstanceList.GetItem: index out of range"));
    return m_items[static_cast<size_t>(index)].get();
}

void THxInstanceList::LoadAll()
{
    m_folder = ProfilesFolder();
    m_items.clear();
    const QDir dir(m_folder);
    const QStringList names = dir.entryList({QStringLiteral("*.conf")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (auto instance = THxInstance::LoadFromFile(m_folder + name))
            m_items.push_back(std::move(instance));
    }
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
        return CollateTexts(a->Params.Name, b->Params.Name, Qt::CaseInsensitive) < 0;
    });
}

bool THxInstanceList::SaveAll()
{
    if (!EnsurePrivateFolder(OmbrelFolder()) || !EnsurePrivateFolder(QDir::cleanPath(m_folder)))
        return false;
    bool ok = true;
    for (const auto& instance : m_items)
        ok = instance->SaveToFile() && ok;
    return ok;
}

THxInstance* THxInstanceList::AddNew(std::unique_ptr<THxInstance> instance)
{
    instance->FileName = m_folder + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QStringLiteral(".conf");
    m_items.push_back(std::move(instance));
    return m_items.back().get();
}

bool THxInstanceList::Delete(THxInstance* instance)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [instance](const auto& p) { return p.get() == instance; });
    if (it == m_items.end())
        return false;
    const QString fileName = (*it)->FileName;
    m_items.erase(it);
    return fileName.isEmpty() || !QFileInfo::exists(fileName) || QFile::remove(fileName);
}

THxInstance* THxInstanceList::FindByName(const QString& name) const
{
    for (const auto& instance : m_items) {
        if (instance->Params.Name == name)
            return instance.get();
    }
    return nullptr;
}

QString THxInstanceList::LoadLastInstance()
{
    QString name;
    TOmbConfFile(LastInstanceFileName()).ReadValue(QStringLiteral("LastInstance"), name);
    return name;
}

bool THxInstanceList::SaveLastInstance(const QString& name)
{
    if (!EnsurePrivateFolder(OmbrelFolder()))
        return false;
    return TOmbConfFile(LastInstanceFileName()).WriteValue(QStringLiteral("LastInstance"), name);
}

void THxInstanceList::RefreshLogin(const QString& instanceName, const QString& login)
{
    THxInstanceList list;
    list.LoadAll();
    const THxInstance* instance = list.FindByName(instanceName);
    if (instance && instance->Logins.FindByName(login))
        list.SaveAll();
}
