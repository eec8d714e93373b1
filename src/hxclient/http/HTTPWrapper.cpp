/*
 * Answers HTTP authentication challenges and remembers credentials for the process. For a request,
 * Attach and SetupTls prepare the context, OnSelectAuthorization records scheme and realm, and
 * OnAuthorization supplies the last entry or asks the user. AfterRequest then stores that entry
 * under its realm on status 200 or forgets it on 401. The last entry and the realm list are shared
 * between threads under m_lock, while the context belongs to one request.
 */
#include "hxclient/http/HTTPWrapper.h"

#include "common/base/ServiceSlot.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QMutexLocker>

#include <memory>

namespace {

constexpr unsigned char kLogInfo = 0;

// Until CreateHTTPWrapper, and after FreeHTTPWrapper, the fallback answers.
TServiceSlot<THTTPWrapper>& WrapperSlot()
{
    // The constructor argument is the fallback instance, so HTTPWrapper() has an object to return
    // even when none was set.
    static TServiceSlot<THTTPWrapper> slot(std::make_shared<THTTPWrapper>());
    return slot;
}

QString SchemeClassName(unsigned char scheme)
{
    switch (scheme) {
    case hasBasic:
        return QStringLiteral("Basic");
    case hasDigest:
        return QStringLiteral("Digest");
    default:
        return QStringLiteral("Negotiate");
    }
}

} // namespace

std::shared_ptr<THTTPWrapper> HTTPWrapper() { return WrapperSlot().Get(); }

void CreateHTTPWrapper() { WrapperSlot().Set(std::make_shared<THTTPWrapper>()); }

void FreeHTTPWrapper() { WrapperSlot().Set(nullptr); }

void THTTPWrapper::Attach(THttpAuthContext& context) const
{
    // Host, IsHttps and FromProxy are left as they are; Step returns to 0 so that Basic may be
    // answered again.
    context.Scheme = hasNone;
    context.Realm.clear();
    context.Step = 0;
}

bool THTTPWrapper::SetupTls(THttpAuthContext& context, const QString& url) const
{
    context.IsHttps = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    return context.IsHttps;
}

QString THTTPWrapper::ExtractRealm(const QString& header, const QString& prefix)
{
    const qsizetype at = header.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const QString rest = header.mid(at + prefix.size());
    if (rest.isEmpty())
        return rest;
    // The first character after the prefix is taken as the quote and the text up to its next
    // occurrence is the realm: Basic realm="Office" gives Office. Without a second occurrence the
    // rest is returned whole.
    const qsizetype close = rest.indexOf(rest.at(0), 1);
    return close < 0 ? rest : rest.mid(1, close - 1);
}

void THTTPWrapper::OnSelectAuthorization(THttpAuthContext& context, unsigned char scheme, const QString& header) const
{
    context.Scheme = hasNone;
    if (scheme != hasNone)
        ProgramLog(kLogInfo, QStringLiteral("Authentification class: ") + SchemeClassName(scheme));
    context.Scheme = scheme;
    if (scheme == hasBasic)
        context.Realm = ExtractRealm(header, QStringLiteral("Basic realm="));
    else if (scheme == hasDigest)
        context.Realm = ExtractRealm(header, QStringLiteral("Digest realm="));
}

QString THTTPWrapper::UrlOf(const THttpAuthContext& context) const
{
    // Scheme and host only, without the path, so an entry made for one page is reused for the
    // others on the same host.
    return (context.IsHttps ? QStringLiteral("https://") : QStringLiteral("http://")) + context.Host;
}

bool THTTPWrapper::OnAuthorization(THttpAuthContext& context, QString& userName, QString& password)
{
    const int step = context.Step++;
    // Basic gets one answer per request: step 0 goes on, step 1 ends here. Digest may be answered
    // in further rounds.
    if (context.Scheme == hasBasic && step > 0)
        return false;
    if (context.Scheme != hasBasic && context.Scheme != hasDigest)
        return false;

    const QString url = UrlOf(context);
    THttpAuthQuestion question;
    {
        QMutexLocker locker(&m_lock);
        // All three must match for a silent reuse; the same realm name on another host leads to
        // the prompt instead.
        if (m_lastScheme == context.Scheme && m_lastUrl == url && m_lastRealm == context.Realm) {
            userName = m_lastUserName;
            password = m_lastPassword;
            return true;
        }
        // The realm's stored entry only pre-fills the question. It is copied while the lock is
        // held, because another thread may change the object afterwards.
        if (const TAuthCredentials* stored = m_credentials.Find(context.Realm)) {
            question.UserName = stored->UserName;
            question.Password = stored->Password;
        }
    }
    const std::shared_ptr<IHttpAuthPrompt> prompt = HttpAuthPrompt();
    if (!prompt)
        return false;
    question.Url = url;
    question.Realm = context.Realm;
    question.Scheme = context.Scheme;
    question.IsHttps = context.IsHttps;
    question.FromProxy = context.FromProxy;
    // Basic sends the password merely encoded, so over plain http it can be read on the way.
    question.InsecureWarning = !context.IsHttps && context.Scheme == hasBasic;
    // The lock is not held while the user answers: the prompt may wait for the
    // GUI thread, which may itself be running an exchange.
    QString user;
    QString pwd;
    if (!prompt->Ask(question, user, pwd))
        return false;
    // Reached only when the user confirmed, so a cancelled prompt leaves the previous entry in
    // place. The realm list is not touched until AfterRequest sees status 200.
    QMutexLocker locker(&m_lock);
    m_lastScheme = context.Scheme;
    m_lastUrl = url;
    m_lastRealm = context.Realm;
    m_lastUserName = user;
    m_lastPassword = pwd;
    userName = user;
    password = pwd;
    return true;
}

void THTTPWrapper::OnRefused(const THttpAuthContext& context)
{
    QMutexLocker locker(&m_lock);
    m_credentials.Remove(context.Realm);
    // The last entry is cleared only if it belongs to the refused realm and scheme; otherwise
    // OnAuthorization would match it again and resend it without asking.
    if (m_lastRealm == context.Realm && m_lastScheme == context.Scheme)
        ClearLast();
}

void THTTPWrapper::AfterRequest(long status)
{
    QMutexLocker locker(&m_lock);
    // No entry is pending, so there is nothing to store or forget.
    if (m_lastScheme == hasNone)
        return;
    if (status == 200) {
        m_credentials.Store(m_lastRealm, m_lastUserName, m_lastPassword);
        return;
    }
    // Other statuses, such as 404 or 500, change nothing: the last entry stays reusable but is not
    // stored under its realm.
    if (status == 401) {
        m_credentials.Remove(m_lastRealm);
        ClearLast();
    }
}

// The caller must hold m_lock; locking it here as well would deadlock, since QMutex is not
// recursive.
void THTTPWrapper::ClearLast()
{
    m_lastScheme = hasNone;
    m_lastUrl.clear();
    m_lastRealm.clear();
    m_lastUserName.clear();
    m_lastPassword.clear();
}

bool THTTPWrapper::FindCredentials(const QString& realm, TAuthCredentials& credentials) const
{
    QMutexLocker locker(&m_lock);
    const TAuthCredentials* found = m_credentials.Find(realm);
    if (!found)
        return false;
    // Copied under the lock, so the caller's values do not change when a later Store updates the
    // entry.
    credentials = *found;
    return true;
}

unsigned char THTTPWrapper::LastScheme() const
{
    QMutexLocker locker(&m_lock);
    return m_lastScheme;
}

QString THTTPWrapper::LastRealm() const
{
    QMutexLocker locker(&m_lock);
    return m_lastRealm;
}
