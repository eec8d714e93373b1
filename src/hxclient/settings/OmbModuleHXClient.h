#pragma once
// This program's application module: the settings key, log file and lock files
// named "HXClient", the program's own settings, and the connection timeouts in
// force.

#include "common/settings/OmbModule.h"

#include <atomic>
#include <memory>

// The built-in values of the four timeouts (also their settings' defaults).
constexpr qint32 kDefaultConnectTimeout = 10000;
constexpr qint32 kDefaultReadTimeout = 120000;
constexpr qint32 kDefaultHTTPConnectTimeout = 10000;
constexpr qint32 kDefaultHTTPReadTimeout = 180000;

// Connection timeouts, in milliseconds.
struct TOmbConnectTimeouts {
    qint32 Connect = kDefaultConnectTimeout;
    qint32 Read = kDefaultReadTimeout;
    qint32 HTTPConnect = kDefaultHTTPConnectTimeout;
    qint32 HTTPRead = kDefaultHTTPReadTimeout;
};

// The connection timeouts in force, shared by the module with every session
// made from it, so that a change reaches the sessions already open (and
// their copies) at their next exchange, whatever thread runs it.
class TOmbLiveTimeouts {
public:
    TOmbConnectTimeouts Get() const;
    void Set(const TOmbConnectTimeouts& timeouts);

private:
    std::atomic<qint32> m_connect{kDefaultConnectTimeout};
    std::atomic<qint32> m_read{kDefaultReadTimeout};
    std::atomic<qint32> m_httpConnect{kDefaultHTTPConnectTimeout};
    std::atomic<qint32> m_httpRead{kDefaultHTTPReadTimeout};
};

// The pauses of the wait on a polling run, in milliseconds: before the first
// question of its state, then `Steps` pauses of `StepMs` between two.
struct TOmbPollingPauses {
    qint32 FirstMs = 500;
    qint32 Steps = 8;
    qint32 StepMs = 500;
};

class TOmbModuleHXClient : public TOmbModule {
public:
    explicit TOmbModuleHXClient(const TPlatformFolders& folders, std::shared_ptr<ISettingsStore> store = {});

    void RegisterKeys() override;
    int GetClientCode() const override { return 100; }
    bool UseLogo() const override { return true; }

    // The connection timeouts in force: read by the sessions on any thread,
    // set at start-up and by the preferences.
    TOmbConnectTimeouts Timeouts() const { return m_timeouts->Get(); }
    void SetTimeouts(const TOmbConnectTimeouts& timeouts) { m_timeouts->Set(timeouts); }
    // The same, as the sessions keep them; it outlives the module.
    std::shared_ptr<const TOmbLiveTimeouts> LiveTimeouts() const { return m_timeouts; }
    // Read by the polling wait as it starts (GUI thread); the built-in ones
    // unless set.
    TOmbPollingPauses PollingPauses() const { return m_pollingPauses; }
    void SetPollingPauses(const TOmbPollingPauses& pauses) { m_pollingPauses = pauses; }

    static const QString ModuleName;

private:
    std::shared_ptr<TOmbLiveTimeouts> m_timeouts = std::make_shared<TOmbLiveTimeouts>();
    TOmbPollingPauses m_pollingPauses;
};

// The process-wide module: null before CreateProgramModule and after FreeProgramModule.
TOmbModuleHXClient* ProgramModule();
// Creates the module, loads every setting and raises each timeout in force to
// the larger of its stored setting and its built-in value.
TOmbModuleHXClient* CreateProgramModule(const TPlatformFolders& folders, std::shared_ptr<ISettingsStore> store = {});
// Clears the process-wide reference, then frees the module.
void FreeProgramModule();

// Logs through the program's module; does nothing while there is none.
void ProgramLog(unsigned char level, const QString& text);
