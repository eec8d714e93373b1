/*
 * Checks requests to the fake server against the declared shape of their command, then runs the
 * command's handler on the shared state, or answers ERR and logs the reason. The constructor lets
 * each module register commands, section loaders and after-load checks; data can be loaded only
 * after that, since a section without a loader is an error. A request reaches Serve through the
 * handler that Declare put into the core, and ends in Refuse if a check fails. One recursive mutex
 * guards state, registrations and complaints, so a method may lock it again while holding it.
 */
#include "fakeserver/FakeHxOracle.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace {

TFakeField Field(TFakeForm form, const QString& label)
{
    TFakeField f;
    f.Form = form;
    f.Label = label;
    return f;
}

bool IsDecimal(const QString& text, bool wide)
{
    // The pattern refuses a leading plus or space, which Qt's conversions would accept. ok then
    // catches overflow: 2147483648 matches but fails toInt, as 9223372036854775808 fails
    // toLongLong.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,19}$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    if (wide)
        text.toLongLong(&ok);
    else
        text.toInt(&ok);
    return ok;
}

bool IsBase64(const QString& text)
{
    // White space may stand between the characters, so wrapped Base64 passes. The pattern would
    // also match empty text, hence the separate test for it.
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/\\s]*={0,2}\\s*$"));
    return !text.trimmed().isEmpty() && base64.match(text).hasMatch();
}

// Right n is the character at 127 - n of the logon's rights text.
bool HasRight(const TFakeUser& user, int right)
{
    // Padding on the left lets a short text stand for the lowest rights: "101" gives rights 0 and
    // 2. A text longer than 128 characters is not cut, so it fails the size test and grants
    // nothing. right must be 0 to 127.
    const QString rights = user.Rights.rightJustified(128, u'0');
    return rights.size() == 128 && rights.at(127 - right) == u'1';
}

} // namespace

TFakeField FakeId(const QString& label) { return Field(TFakeForm::Id, label); }
TFakeField FakeInt(const QString& label) { return Field(TFakeForm::Int, label); }
TFakeField FakeFlag(const QString& label) { return Field(TFakeForm::Flag, label); }
TFakeField FakeDate(const QString& label) { return Field(TFakeForm::Date, label); }
TFakeField FakeText(const QString& label) { return Field(TFakeForm::Text, label); }
TFakeField FakeName(const QString& label) { return Field(TFakeForm::Name, label); }
TFakeField FakeBase64(const QString& label) { return Field(TFakeForm::Base64, label); }

TFakeField FakeXml(const QString& root, const QStringList& children)
{
    TFakeField f = Field(TFakeForm::Xml, QStringLiteral("<%1> document").arg(root));
    f.Root = root;
    f.Children = children;
    return f;
}

bool FakeIsDate(const QString& text)
{
    // The pattern fixes the layout and midnight; QDate then refuses days that do not exist, such
    // as 2023-02-29.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T00:00:00$"));
    const auto m = form.match(text);
    return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

TFakeHxOracle::TFakeHxOracle(TFakeHxCore& core, TFakeHxSystem& system)
    : m_core(core), m_system(system), m_state(system)
{
    // The fallback for undeclared codes; there is no command to name, so Refuse gets nullptr. This
    // lambda and those of Declare keep this, so the oracle must live as long as the core may call
    // them.
    m_core.SetHandler(TFakeHxCore::AnyCode, [this](const TFakeRequest& r) {
        return Refuse(nullptr, r, FakeErrUnknownCommand, QStringLiteral("no such command"));
    });
    for (const TFakeModule& module : FakeHxModules())
        module.Install(*this);
}

void TFakeHxOracle::Declare(const TFakeCommand& command, THandler handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_commands[command.Code] = command;
    // The lambda points at the map's own copy. std::map does not move its elements, so later
    // declarations leave the pointer valid; a container that relocates them would break it.
    // Declaring a code again overwrites the same element.
    const TFakeCommand* stored = &m_commands[command.Code];
    m_core.SetHandler(command.Code, [this, stored, handler = std::move(handler)](const TFakeRequest& r) {
        return Serve(*stored, handler, r);
    });
}

void TFakeHxOracle::OnSection(const QString& section, TLoader loader)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_loaders[section] = std::move(loader);
}

bool TFakeHxOracle::LoadDemo(const QString& dir, QString& why)
{
    const QDir folder(dir);
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (!folder.exists() || files.isEmpty()) {
        why = QStringLiteral("%1: no demo data (*.json)").arg(dir);
        return false;
    }
    // Held until the checks after the load are done, so that Serve cannot run a command on
    // half-loaded data.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Must come before the loaders run, because DataFile throws while no data folder is set.
    m_state.SetDataDir(folder.absolutePath());
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        if (!LoadOne(file.readAll(), why)) {
            why = name + QStringLiteral(": ") + why;
            return false;
        }
    }
    return RunAfterLoad(why);
}

void TFakeHxOracle::AfterLoad(std::function<void(TFakeHxState&)> check)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_afterLoad.push_back(std::move(check));
}

// Runs the checks in the order they were registered and stops at the first that throws. It takes
// no lock itself, so callers must hold m_lock. Each successful load ends here, so a check can run
// several times on the same state and must cope with its own earlier results.
bool TFakeHxOracle::RunAfterLoad(QString& why)
{
    try {
        for (const auto& check : m_afterLoad)
            check(m_state);
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

bool TFakeHxOracle::LoadSections(const QByteArray& json, QString& why)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return LoadOne(json, why) && RunAfterLoad(why);
}

bool TFakeHxOracle::LoadOne(const QByteArray& json, QString& why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // fromJson gives a null document on a parse error, and an array is no object either, so this
    // test catches both; error.error tells them apart.
    if (!doc.isObject()) {
        why = error.error != QJsonParseError::NoError ? error.errorString() + QStringLiteral(" at %1").arg(error.offset)
                                                      : QStringLiteral("not a JSON object");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const QJsonObject sections = doc.object();
    for (auto s = sections.begin(); s != sections.end(); ++s) {
        if (s.key().startsWith(u'_')) // "_comment" and the like
            continue;
        const auto loader = m_loaders.find(s.key());
        if (loader == m_loaders.end()) {
            why = QStringLiteral("section \"%1\": no module loads it").arg(s.key());
            return false;
        }
        try {
            loader->second(s.value(), m_state);
        } catch (const std::exception& e) {
            why = QStringLiteral("section \"%1\": %2").arg(s.key(), QString::fromStdString(e.what()));
            return false;
        }
    }
    return true;
}

void TFakeHxOracle::SetLeadingFields(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_leading = on;
}

bool TFakeHxOracle::LeadingFields() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_leading;
}

QStringList TFakeHxOracle::Complaints() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_complaints;
}

void TFakeHxOracle::ClearComplaints()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_complaints.clear();
}

void TFakeHxOracle::SetLogToStderr(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_stderr = on;
}

QString TFakeHxOracle::ErrorMessage(qint32 code)
{
    switch (code) {
    case FakeErrUnknownObject:
        return QStringLiteral("Unknown object");
    case FakeErrNameTaken:
        return QStringLiteral("Name already used");
    case FakeErrInUse:
        return QStringLiteral("Object in use");
    case FakeErrBadImportFile:
        return QStringLiteral("Invalid import file");
    case FakeErrUnknownCommand:
        return QStringLiteral("Unknown command");
    case FakeErrInvalidToken:
        return QStringLiteral("Invalid session");
    case FakeErrInvalidParameters:
        return QStringLiteral("Invalid parameters");
    case FakeErrRights:
        return QStringLiteral("Insufficient rights");
    // Handlers may refuse with codes outside TFakeErrorCode; those still get a message.
    default:
        return QStringLiteral("Error");
    }
}

QString TFakeHxOracle::Ok(const QString& payload) const
{
    return QStringLiteral("OK\t") + payload;
}

QString TFakeHxOracle::OkList(const QString& xml) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_leading ? QStringLiteral("OK\t1\t") + xml : Ok(xml);
}

QString TFakeHxOracle::Refuse(const TFakeCommand* command, const TFakeRequest& request, qint32 code, const QString& why)
{
    const QString name = command ? command->Name : QStringLiteral("?");
    // The reason goes in last, so a percent sign in it is not taken for a placeholder. An
    // undeclared code 999 logs "999 ? 10001: no such command", while the client is told only 10001
    // and "Unknown command".
    const QString line = QStringLiteral("%1 %2 %3: %4").arg(request.Fields.value(0), name).arg(code).arg(why);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_complaints << line;
    if (m_stderr)
        std::fprintf(stderr, "fakehxserver: refused %s\n", qPrintable(line));
    return QStringLiteral("ERR\t%1\t%2").arg(code).arg(ErrorMessage(code));
}

bool TFakeHxOracle::CheckField(const TFakeField& field, const QString& value, TFakeCall& call, int index,
                               QString& why) const
{
    bool good = true;
    switch (field.Form) {
    case TFakeForm::Id:
        good = IsDecimal(value, true);
        break;
    case TFakeForm::Int:
        good = IsDecimal(value, false);
        break;
    case TFakeForm::Flag:
        good = value == QLatin1String("0") || value == QLatin1String("1");
        break;
    case TFakeForm::Date:
        good = FakeIsDate(value);
        break;
    case TFakeForm::Text:
        break;
    case TFakeForm::Name:
        good = !value.trimmed().isEmpty();
        break;
    case TFakeForm::Base64:
        good = IsBase64(value);
        break;
    case TFakeForm::Xml: {
        // Success is read from reason alone, so FakeParseXml and FakeCheckChildren must fill it
        // whenever they fail. A document that passes is moved into call.Xml under its parameter
        // index, where the handler gets it through XmlAt without parsing again.
        QString reason;
        std::optional<TFakeXmlNode> root = FakeParseXml(value, reason);
        if (root && root->Name != field.Root)
            reason = QStringLiteral("document element <%1> where <%2> belongs").arg(root->Name, field.Root);
        else if (root && FakeCheckChildren(*root, field.Children, reason))
            call.Xml[index] = std::move(*root);
        if (!reason.isEmpty()) {
            why = QStringLiteral("field %1 (%2): %3").arg(index + 1).arg(field.Label, reason);
            return false;
        }
        return true;
    }
    }
    if (!good)
        why = QStringLiteral("field %1 (%2): \"%3\" is not of its form").arg(index + 1).arg(field.Label, value.left(80));
    return good;
}

// The order of the checks decides which error is answered when several fail: token, raw CR, number
// of parameters, their forms, then the right. A user without the right who also sends a bad field
// gets 10005, not 10008. The lock is held throughout, so declared commands run one at a time.
QString TFakeHxOracle::Serve(const TFakeCommand& command, const THandler& handler, const TFakeRequest& request)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    TFakeCall call;
    call.Request = &request;
    int first = 1;
    if (command.Token) {
        call.Login = m_system.LoginOfToken(request.Fields.value(1));
        if (request.Fields.size() < 2 || call.Login.isEmpty())
            return Refuse(&command, request, FakeErrInvalidToken, QStringLiteral("no valid session token"));
        call.User = m_system.FindUser(call.Login).value_or(TFakeUser());
        first = 2;
    }
    call.Params = request.Fields.mid(first);
    if (request.Text.contains(u'\r'))
        return Refuse(&command, request, FakeErrInvalidParameters, QStringLiteral("a raw CR in the request"));
    const int most = static_cast<int>(command.Fields.size());
    // Only trailing fields can be optional: with four declared and Optional 1, two parameters are
    // refused as "2 parameters where 3 to 4 belong".
    const int least = most - command.Optional;
    const int count = static_cast<int>(call.Params.size());
    if (count < least || count > most) {
        QString why = QStringLiteral("%1 parameters where %2 belong").arg(count).arg(least == most ? QString::number(most) : QStringLiteral("%1 to %2").arg(least).arg(most));
        if (count > most)
            why += QStringLiteral(" (a TAB inside a parameter?)");
        return Refuse(&command, request, FakeErrInvalidParameters, why);
    }
    // Runs to count, not most, so omitted optional fields go unchecked and the handler must ask
    // Has about them.
    for (int i = 0; i < count; ++i) {
        QString why;
        if (!CheckField(command.Fields.at(i), call.Params.at(i), call, i, why))
            return Refuse(&command, request, FakeErrInvalidParameters, why);
    }
    // Without a token there is no user to test, so Right is ignored. FakePrivileged is tested
    // before HasRight because its -2 would index past the 128 characters.
    if (command.Right != FakeAnyUser && command.Token && !call.Privileged()
        && (command.Right == FakePrivileged || !HasRight(call.User, command.Right)))
        return Refuse(&command, request, FakeErrRights,
                      command.Right == FakePrivileged ? QStringLiteral("%1 is not privileged").arg(call.Login)
                                                      : QStringLiteral("%1 lacks right %2").arg(call.Login).arg(command.Right));
    QString reply;
    // Lets a handler change the state first and refuse later: a thrown TFakeRefusal puts tables
    // and sections back. An ERR reply that the handler returns instead leaves its changes in
    // place.
    TFakeHxState::TSnapshot before = m_state.Snapshot();
    try {
        reply = handler(call, m_state);
    } catch (const TFakeRefusal& refusal) {
        m_state.Restore(std::move(before));
        return Refuse(&command, request, refusal.Code, QString::fromStdString(refusal.what()));
    }
    // Restore does not bring back last-change times, so pages are touched only once the handler
    // has answered OK.
    if (reply.startsWith(QLatin1String("OK")))
        for (TFakeHxState::TPage page : command.Touches)
            m_state.Touch(page);
    return reply;
}
