#pragma once
// The process-wide answerer of HTTP authentication questions: it picks the
// realm out of the server's challenge, reuses the credentials entered last for
// the same address, scheme and realm, otherwise asks the user (pre-filled with
// what the realm was given before), and remembers what worked.
//
// The per-request state (https, scheme, realm) lives in each exchange's
// THttpAuthContext, so that exchanges of several threads do not overwrite each
// other's; the remembered credentials are shared and guarded by a lock.

#include "hxclient/http/AuthCredentialsList.h"
#include "hxclient/http/HttpAuthPrompt.h"

#include <QMutex>
#include <QString>

#include <memory>

struct THttpAuthContext {
    bool IsHttps = false;
    unsigned char Scheme = hasNone;
    QString Realm;
    QString Host; // the request's host (with its port when not the default)
    bool FromProxy = false;
    int Step = 0; // authentication rounds already answered in this request
};

class THTTPWrapper {
public:
    THTTPWrapper() = default;
    virtual ~THTTPWrapper() = default;
    THTTPWrapper(const THTTPWrapper&) = delete;
    THTTPWrapper& operator=(const THTTPWrapper&) = delete;

    // A new request: no scheme, no realm.
    void Attach(THttpAuthContext& context) const;
    // Whether `url` is https (any case); sets the context's IsHttps.
    bool SetupTls(THttpAuthContext& context, const QString& url) const;
    // The challenge the client chose to answer: `header` is the value of its
    // WWW-Authenticate (or Proxy-Authenticate) line.
    void OnSelectAuthorization(THttpAuthContext& context, unsigned char scheme, const QString& header) const;
    // Fills the credentials to send; false when none are to be sent (the user
    // cancelled, or the scheme uses the system's own credentials).
    bool OnAuthorization(THttpAuthContext& context, QString& userName, QString& password);
    // The credentials just sent were refused: forget them, so that the next
    // round asks the user again instead of repeating them.
    void OnRefused(const THttpAuthContext& context);
    // The status of the completed request.
    virtual void AfterRequest(long status);
    // A copy of the realm's stored credentials; false when there are none.
    bool FindCredentials(const QString& realm, TAuthCredentials& credentials) const;

    // What the last confirmed entries were and where they were used.
    unsigned char LastScheme() const;
    QString LastRealm() const;

    static QString ExtractRealm(const QString& header, const QString& prefix);

private:
    QString UrlOf(const THttpAuthContext& context) const;
    void ClearLast();

    mutable QMutex m_lock;
    unsigned char m_lastScheme = hasNone;
    QString m_lastUrl;
    QString m_lastRealm;
    QString m_lastUserName;
    QString m_lastPassword;
    TAuthCredentialsList m_credentials;
};

// The one wrapper of the process, held by the caller for the length of its
// request: a wrapper freed meanwhile stays alive until that request ends.
// CreateHTTPWrapper starts a fresh one (no remembered credentials).
std::shared_ptr<THTTPWrapper> HTTPWrapper();
void CreateHTTPWrapper();
void FreeHTTPWrapper();
