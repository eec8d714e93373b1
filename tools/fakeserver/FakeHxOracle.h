#pragma once
// The stateful mode of the fake HXServer: an oracle of the protocol rather
// than a script. Every business command is declared with the shape of its
// request (token, fields, their forms, the XML's elements in order, the right
// it needs, the pages it changes); the oracle checks a request against it and
// answers ERR as the server would before the command's handler runs on the
// shared state. Why a request was refused is logged (Complaints(), and stderr
// when asked), so that a test can tell which check the client failed.
//
// Modules (one source file each) declare their commands and demo-data
// sections in an install function listed in FakeHxModules.cpp.

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeHxState.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeHxXml.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

// Error codes of the server that the oracle answers.
enum TFakeErrorCode : qint32 {
    FakeErrUnknownObject = 3001,
    FakeErrNameTaken = 3002,
    FakeErrInUse = 3003,
    FakeErrBadImportFile = 3013,
    FakeErrUnknownCommand = 10001,
    FakeErrInvalidToken = 10003,
    FakeErrInvalidParameters = 10005,
    FakeErrRights = 10008,
};

// Thrown by a handler to answer ERR: the oracle logs `why` and replies the
// code with the server's message for it.
struct TFakeRefusal : std::runtime_error {
    TFakeRefusal(qint32 code, const QString& why) : std::runtime_error(why.toStdString()), Code(code) {}
    qint32 Code;
};

// The form one request field must take.
enum class TFakeForm {
    Id,        // a signed 64-bit decimal
    Int,       // a 32-bit decimal
    Flag,      // "0" or "1"
    Date,      // "yyyy-MM-ddT00:00:00", a real date
    Text,      // anything without TAB or CR (TABs split fields anyway)
    Name,      // Text, not empty
    Base64,    // Base64 text, not empty
    Xml,       // a well-formed document with the declared element and children
};

struct TFakeField {
    TFakeForm Form = TFakeForm::Text;
    QString Label;          // for the log: "user id", "statement date"...
    QString Root;           // Xml: the document element's name
    QStringList Children;   // Xml: see FakeCheckChildren
};

// Helpers for the command tables of the modules.
TFakeField FakeId(const QString& label);
TFakeField FakeInt(const QString& label);
TFakeField FakeFlag(const QString& label);
TFakeField FakeDate(const QString& label);
TFakeField FakeText(const QString& label);
TFakeField FakeName(const QString& label);
TFakeField FakeBase64(const QString& label);
TFakeField FakeXml(const QString& root, const QStringList& children);

// Who may run a command, beyond holding a valid token.
enum TFakeRightNeeded : int {
    FakeAnyUser = -1,    // every logged user
    FakePrivileged = -2, // administrators and developers only
    // 0..127: a right of THxRights, which users without privilege need
};

struct TFakeCommand {
    qint32 Code = 0;
    QString Name;             // for the log
    bool Token = true;        // the token is the request's second field
    std::vector<TFakeField> Fields;
    // Trailing fields that may be missing: Fields.size() - Optional fields
    // at least, Fields.size() at most.
    int Optional = 0;
    int Right = FakeAnyUser;
    // Pages whose last-change time a successful request moves forward.
    std::vector<TFakeHxState::TPage> Touches;
};

// One checked request, handed to the command's handler.
struct TFakeCall {
    const TFakeRequest* Request = nullptr;
    QString Login;        // the session's user (empty for token-less commands)
    TFakeUser User;       // as the system knows that user
    QStringList Params;   // the fields after the code and the token
    std::map<int, TFakeXmlNode> Xml; // the parsed XML parameters by index in Params

    qint64 Id(int index) const { return Params.value(index).toLongLong(); }
    int Int(int index) const { return Params.value(index).toInt(); }
    bool Flag(int index) const { return Params.value(index) == QLatin1String("1"); }
    bool Has(int index) const { return index < Params.size(); }
    const TFakeXmlNode& XmlAt(int index) const { return Xml.at(index); }
    bool Privileged() const { return User.Privilege != 0; }
};

class TFakeHxOracle {
public:
    using THandler = std::function<QString(const TFakeCall&, TFakeHxState&)>;
    using TLoader = std::function<void(const QJsonValue&, TFakeHxState&)>;

    // Installs the system commands (through `system`) and every module's
    // commands into `core`; codes nobody declared answer 10001.
    TFakeHxOracle(TFakeHxCore& core, TFakeHxSystem& system);
    TFakeHxOracle(const TFakeHxOracle&) = delete;
    TFakeHxOracle& operator=(const TFakeHxOracle&) = delete;

    // For the modules' install functions.
    void Declare(const TFakeCommand& command, THandler handler);
    void OnSection(const QString& section, TLoader loader);
    // Runs after every load, once all sections are in (sections come in
    // name order, not in the order of their files): checks between kinds,
    // derived data. Throws like a loader.
    void AfterLoad(std::function<void(TFakeHxState&)> check);

    // Loads every "*.json" file of `dir` in name order: each is one JSON
    // object whose members are sections, handed to the loader declared for
    // them. False with the reason in `why` for an unreadable file, bad JSON,
    // a section nobody loads or a loader's refusal (TFakeRefusal or
    // std::exception).
    bool LoadDemo(const QString& dir, QString& why);
    // The same for one document, for tests.
    bool LoadSections(const QByteArray& json, QString& why);

    // Runs `work` on the state under the lock, for tests and the program.
    template <class F>
    auto WithState(F&& work)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return work(m_state);
    }

    // List replies whose decoders drop a leading field get one ("1" TAB)
    // when on; off, the payload is the XML alone. Both are the server's.
    void SetLeadingFields(bool on);
    bool LeadingFields() const;
    // Every refusal: "code name: reason", in order.
    QStringList Complaints() const;
    void ClearComplaints();
    // Refusals are also written to stderr when on (the program's default).
    void SetLogToStderr(bool on);

    // The server's message for an error code.
    static QString ErrorMessage(qint32 code);
    // "OK" TAB payload; for list payloads, a leading field when that is on.
    QString Ok(const QString& payload = QString()) const;
    QString OkList(const QString& xml) const;

private:
    bool LoadOne(const QByteArray& json, QString& why);
    bool RunAfterLoad(QString& why);
    QString Serve(const TFakeCommand& command, const THandler& handler, const TFakeRequest& request);
    QString Refuse(const TFakeCommand* command, const TFakeRequest& request, qint32 code, const QString& why);
    bool CheckField(const TFakeField& field, const QString& value, TFakeCall& call, int index, QString& why) const;

    TFakeHxCore& m_core;
    TFakeHxSystem& m_system;
    mutable std::recursive_mutex m_lock;
    TFakeHxState m_state;
    std::map<qint32, TFakeCommand> m_commands;
    std::map<QString, TLoader> m_loaders;
    std::vector<std::function<void(TFakeHxState&)>> m_afterLoad;
    QStringList m_complaints;
    bool m_leading = true;
    bool m_stderr = false;
};

// A module's install function: declares its commands and sections.
using TFakeModuleInstall = void (*)(TFakeHxOracle&);
struct TFakeModule {
    const char* Name;
    TFakeModuleInstall Install;
};
// Every module, in install order (FakeHxModules.cpp).
const std::vector<TFakeModule>& FakeHxModules();

// Shared by the modules: a date as the client sends it, "yyyy-MM-ddT00:00:00".
bool FakeIsDate(const QString& text);
