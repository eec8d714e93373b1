/*
 * Keeps the one module of the process behind an atomic pointer, which ProgramModule hands out and
 * ProgramLog writes through. CreateProgramModule loads the settings and puts the timeouts in force
 * before it publishes the pointer, so no thread gets a half-loaded module from it. The timeouts
 * live in a shared object of four atomics, which sessions can read without a lock.
 */
#include "hxclient/settings/OmbModuleHXClient.h"

#include "common/settings/ApplicationModule.h"

#include <algorithm>

namespace {

std::atomic<TOmbModuleHXClient*> gProgramModule{nullptr};

// A stored value below the built-in one stays stored but is not used this run.
qint32 RaiseToFloor(TOmbModule& module, const char* name, qint32 builtIn)
{
    // Text that toInt cannot convert gives 0, so the built-in value wins. A stored ConnectTimeout
    // of 5000 yields 10000, while 20000 stays 20000.
    const qint32 stored = module.GetKeyValue(QString::fromLatin1(name)).toInt();
    return std::max(stored, builtIn);
}

} // namespace

const QString TOmbModuleHXClient::ModuleName = QStringLiteral("HXClient");

TOmbModuleHXClient::TOmbModuleHXClient(const TPlatformFolders& folders, std::shared_ptr<ISettingsStore> store)
    : TOmbModule(ModuleName, folders, std::move(store))
{
}

void TOmbModuleHXClient::RegisterKeys()
{
    TOmbModule::RegisterKeys();
    RegisterKey(QStringLiteral("ActiveTabIndex"), okInteger, 0);
    RegisterKey(QStringLiteral("ConnectTimeout"), okInteger, kDefaultConnectTimeout);
    RegisterKey(QStringLiteral("ReadTimeout"), okInteger, kDefaultReadTimeout);
    RegisterKey(QStringLiteral("HTTPConnectTimeout"), okInteger, kDefaultHTTPConnectTimeout);
    RegisterKey(QStringLiteral("HTTPReadTimeout"), okInteger, kDefaultHTTPReadTimeout);
    RegisterKey(QStringLiteral("HideActionRelance"), okInteger, 1);
    RegisterKey(QStringLiteral("HideActionCloseCamp"), okInteger, 1);
    RegisterKey(QStringLiteral("DebugMode"), okInteger, 0);
    RegisterKey(QStringLiteral("UseInternalQstViewer"), okInteger, 0);
    // An extra CA file trusted by both transports besides the system store.
    RegisterMachineDefaultKey(QStringLiteral("TrustedCAFile"), okString, QString());
}

// The four loads are separate: a Get that runs during a Set may mix old and new values, though
// each single value is whole.
TOmbConnectTimeouts TOmbLiveTimeouts::Get() const
{
    return {m_connect.load(), m_read.load(), m_httpConnect.load(), m_httpRead.load()};
}

void TOmbLiveTimeouts::Set(const TOmbConnectTimeouts& timeouts)
{
    m_connect = timeouts.Connect;
    m_read = timeouts.Read;
    m_httpConnect = timeouts.HTTPConnect;
    m_httpRead = timeouts.HTTPRead;
}

TOmbModuleHXClient* ProgramModule()
{
    return gProgramModule.load();
}

TOmbModuleHXClient* CreateProgramModule(const TPlatformFolders& folders, std::shared_ptr<ISettingsStore> store)
{
    // Owned here until the release below, so a throw while the settings load frees the module and
    // leaves the published one in place.
    auto module = std::make_unique<TOmbModuleHXClient>(folders, std::move(store));
    module->LoadKeys();
    module->SetTimeouts({RaiseToFloor(*module, "ConnectTimeout", kDefaultConnectTimeout),
                         RaiseToFloor(*module, "ReadTimeout", kDefaultReadTimeout),
                         RaiseToFloor(*module, "HTTPConnectTimeout", kDefaultHTTPConnectTimeout),
                         RaiseToFloor(*module, "HTTPReadTimeout", kDefaultHTTPReadTimeout)});
    // Both references move to the new module before the old one is deleted, so neither is left
    // pointing at freed memory.
    TOmbModule* previous = gProgramModule.exchange(module.get());
    SetApplicationModule(module.get());
    delete previous;
    return module.release();
}

void FreeProgramModule()
{
    SetApplicationModule(nullptr);
    delete gProgramModule.exchange(nullptr);
}

void ProgramLog(unsigned char level, const QString& text)
{
    if (TOmbModuleHXClient* module = ProgramModule())
        module->Log(level, text);
}
