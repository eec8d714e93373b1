/*
 * Answers the fake server's system commands from state held in memory. The constructor installs
 * one lambda per command code in the core; each takes a request split into fields and returns a
 * TAB-separated reply that starts with OK or ERR. Logon opens sessions, and the commands that need
 * a token look it up among them. One non-recursive mutex guards the state, so a helper that locks,
 * such as ValidToken, has to return before its caller takes the lock.
 */
#include "fakeserver/FakeHxSystem.h"

#include "common/crypto/CipherKeys.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <memory>

namespace {

QString Ok(const QString& payload = QString())
{
    return QStringLiteral("OK\t") + payload;
}

// The message goes in last, so a percent sign and digit inside it are not taken for a placeholder.
QString Err(qint32 code, const QString& message)
{
    return QStringLiteral("ERR\t%1\t%2").arg(code).arg(message);
}

// Joins four random 32-bit numbers in hex. Padding each to eight digits keeps the length at 32:
// 0x1a2b becomes 00001a2b.
QString NewToken()
{
    QString token;
    for (int i = 0; i < 4; ++i)
        token += QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
    return token;
}

} // namespace

bool FakeDecipherPassword(const QString& cipherText, const QString& ivText, QString& password)
{
    const QByteArray key = TCipherKeys::LogonAESKey();
    const QByteArray iv = QByteArray::fromBase64(ivText.toLatin1());
    const QByteArray data = QByteArray::fromBase64(cipherText.toLatin1());
    // AES-256 reads 32 key bytes and CBC 16 vector bytes through bare pointers, so a shorter array
    // would be read past its end.
    if (key.size() != 32 || iv.size() != 16 || data.isEmpty())
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // EVP_DecryptUpdate may write up to a block more than its input, hence the 16 spare bytes.
    QByteArray plain(data.size() + 16, '\0');
    int n1 = 0;
    int n2 = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // Update holds the last block back until Final has checked and stripped its padding. A
    // six-character password is 12 bytes of UTF-16, enciphered as 16: n1 is 0 and n2 is 12.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v) != 1
        || EVP_DecryptUpdate(ctx.get(), out, &n1, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<int>(data.size()))
            != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + n1, &n2) != 1)
        return false;
    plain.truncate(n1 + n2);
    if (plain.size() % 2 != 0)
        return false;
    password = QString(reinterpret_cast<const QChar*>(plain.constData()), plain.size() / 2);
    return true;
}

// The handlers capture `this`, so the object has to live as long as the core may call them.
TFakeHxSystem::TFakeHxSystem(TFakeHxCore& core)
{
    core.SetHandler(100, [this](const TFakeRequest& r) { return Logon(r); });
    core.SetHandler(1, [this](const TFakeRequest& r) { return Logout(r); });
    core.SetHandler(2, [this](const TFakeRequest& r) { return Status(r); });
    core.SetHandler(3, [this](const TFakeRequest& r) { return ClientRefresh(r); });
    core.SetHandler(9, [this](const TFakeRequest&) {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_regenerated;
        return Ok();
    });
    core.SetHandler(11, [this](const TFakeRequest& r) { return DeleteHisto(r); });
    core.SetHandler(16, [this](const TFakeRequest& r) { return PollerStatus(r); });
    core.SetHandler(17, [this](const TFakeRequest& r) { return ForgotPassword(r); });
    core.SetHandler(1046, [this](const TFakeRequest& r) { return DoPolling(r); });
    core.SetHandler(1075, [this](const TFakeRequest& r) { return ValidToken(r) ? DeleteHisto(r) : InvalidToken(); });
    m_core = &core;
}

void TFakeHxSystem::AddUser(const TFakeUser& user)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_users[user.Login] = user;
}

// Drops the user's sessions under the same lock, so no token is left that leads to a removed
// login.
void TFakeHxSystem::RemoveUser(const QString& login)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_users.erase(login);
    std::erase_if(m_sessions, [&login](const auto& s) { return s.second == login; });
}

std::optional<TFakeUser> TFakeHxSystem::FindUser(const QString& login) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto user = m_users.find(login);
    return user == m_users.end() ? std::nullopt : std::optional<TFakeUser>(user->second);
}

QString TFakeHxSystem::LoginOfToken(const QString& token) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto session = m_sessions.find(token);
    return session == m_sessions.end() ? QString() : session->second;
}

void TFakeHxSystem::SetLastChange(int page, const QString& time)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastChange[page] = time;
}

// Creates the run when the id is new, so PollerStatus can also report runs that DoPolling did not
// start.
void TFakeHxSystem::SetPollingState(qint64 runId, int state)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pollings[runId] = state;
}

// `reply` is sent as given, with no OK put in front, so the caller supplies the whole line.
void TFakeHxSystem::RequireToken(qint32 code, const QString& reply)
{
    m_core->SetHandler(code, [this, reply](const TFakeRequest& r) { return ValidToken(r) ? reply : InvalidToken(); });
}

QString TFakeHxSystem::InvalidToken()
{
    return Err(InvalidTokenCode, QStringLiteral("Invalid session"));
}

bool TFakeHxSystem::ValidToken(const TFakeRequest& request) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return request.Fields.size() > 1 && m_sessions.count(request.Fields.at(1)) != 0;
}

// Expects the login in field 2, cipher text and vector in 3 and 4, and in 5 a flag whose value 1
// takes over an open session.
QString TFakeHxSystem::Logon(const TFakeRequest& request)
{
    const QStringList& f = request.Fields;
    if (f.size() != 6 || f.at(1) != QLatin1String("10"))
        return Err(9998, QStringLiteral("Malformed logon"));
    QString password;
    if (!FakeDecipherPassword(f.at(3), f.at(4), password))
        return Err(9997, QStringLiteral("Cannot decipher the password"));
    std::lock_guard<std::mutex> lock(m_lock);
    // Recorded before the login is checked, so DecipheredPasswords also lists those of refused
    // logons.
    m_passwords << password;
    const auto user = m_users.find(f.at(2));
    if (user == m_users.end() || user->second.Password != password || user->second.Locked)
        return Err(WrongLoginCode, QStringLiteral("Wrong login or password"));
    // A login has at most one session, as sessions are opened only below. Without the flag a
    // second logon is refused; with it the old token is dropped. Erasing invalidates `s`, so the
    // loop must stop there.
    for (auto s = m_sessions.begin(); s != m_sessions.end(); ++s) {
        if (s->second != user->first)
            continue;
        if (f.at(5) != QLatin1String("1"))
            return Err(AlreadyConnectedCode, QStringLiteral("User already connected"));
        m_sessions.erase(s);
        break;
    }
    const QString token = NewToken();
    m_sessions[token] = user->first;
    const TFakeUser& u = user->second;
    QString reply = Ok(QStringLiteral("%1\t%2\t%3\t%4").arg(token).arg(u.Privilege).arg(u.Expiry).arg(u.MustChange));
    if (!u.Rights.isEmpty())
        reply += u'\t' + u.Rights;
    return reply;
}

QString TFakeHxSystem::Logout(const TFakeRequest& request)
{
    if (!ValidToken(request))
        return InvalidToken();
    // The session may have ended since the check; erasing a missing token does nothing and the
    // reply is still OK.
    std::lock_guard<std::mutex> lock(m_lock);
    m_sessions.erase(request.Fields.at(1));
    return Ok();
}

QString TFakeHxSystem::Status(const TFakeRequest& request)
{
    return ValidToken(request) ? Ok() : InvalidToken();
}

QString TFakeHxSystem::ClientRefresh(const TFakeRequest& request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    bool ok = false;
    const int page = request.Fields.value(1).toInt(&ok);
    const auto time = m_lastChange.find(page);
    // A page that is not a number converts to 0, which may be a stored page, so `ok` is tested as
    // well as the lookup.
    if (!ok || request.Fields.size() != 2 || time == m_lastChange.end())
        return Err(9996, QStringLiteral("Unknown page"));
    return Ok(time->second);
}

QString TFakeHxSystem::PollerStatus(const TFakeRequest& request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    bool ok = false;
    const qint64 id = request.Fields.value(1).toLongLong(&ok);
    const auto state = m_pollings.find(id);
    if (!ok || request.Fields.size() != 2 || state == m_pollings.end())
        return Err(9995, QStringLiteral("Unknown polling run"));
    return Ok(QString::number(state->second));
}

QString TFakeHxSystem::DoPolling(const TFakeRequest& request)
{
    if (!ValidToken(request))
        return InvalidToken();
    std::lock_guard<std::mutex> lock(m_lock);
    // Ids count up from 5000000000, which does not fit in 32 bits. The run is in state 4 at once
    // and stays so until SetPollingState changes it.
    const qint64 id = m_nextPolling++;
    m_pollings[id] = 4;
    return Ok(QString::number(id));
}

QString TFakeHxSystem::DeleteHisto(const TFakeRequest& request)
{
    static const QRegularExpression item(QStringLiteral("<Item>\\s*(-?\\d+)\\s*</Item>"));
    // Taking the last field lets one method serve commands 11 and 1075, the latter with a token in
    // field 1. With no fields the index is -1 and value() gives an empty text, refused below.
    const QString xml = request.Fields.value(request.Fields.size() - 1);
    if (!xml.contains(QLatin1String("<root")))
        return Err(9994, QStringLiteral("Malformed history list"));
    std::lock_guard<std::mutex> lock(m_lock);
    // Ids are appended in document order, duplicates included: <Item>7</Item><Item> -3 </Item>
    // adds 7 and -3.
    for (auto m = item.globalMatch(xml); m.hasNext();)
        m_deleted.push_back(m.next().captured(1).toLongLong());
    return Ok();
}

QString TFakeHxSystem::ForgotPassword(const TFakeRequest& request)
{
    if (request.Fields.size() != 3)
        return Err(9993, QStringLiteral("Malformed request"));
    std::lock_guard<std::mutex> lock(m_lock);
    // Noted before the check, so refused requests are listed too.
    m_forgotten << request.Fields.at(1) + u'/' + request.Fields.at(2);
    const auto user = m_users.find(request.Fields.at(1));
    if (user == m_users.end() || user->second.EMail != request.Fields.at(2))
        return Err(3002, QStringLiteral("Unknown login or e-mail"));
    return Ok();
}

QStringList TFakeHxSystem::DecipheredPasswords() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_passwords;
}

// The map sorts by token, so the order says nothing about who logged on first.
QStringList TFakeHxSystem::ActiveTokens() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    QStringList tokens;
    for (const auto& s : m_sessions)
        tokens << s.first;
    return tokens;
}

std::vector<qint64> TFakeHxSystem::DeletedRuns() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_deleted;
}

QStringList TFakeHxSystem::ForgottenPasswordRequests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_forgotten;
}

int TFakeHxSystem::RegenerateCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_regenerated;
}
