#pragma once
// The system side of the fake HXServer: users who log on with their AES
// enciphered password (the program's logon key), sessions and their tokens
// (a request with an unknown token gets error 10003), the last-change time of
// each page for the client refresh, polling runs and their states, and the
// history runs that were deleted. It answers through handlers it installs in
// a TFakeHxCore; scripted replies may still override any code afterwards.

#include "fakeserver/FakeHxCore.h"

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

struct TFakeUser {
    QString Login;
    QString Password;
    QString EMail;
    int Privilege = 0;
    QString Expiry; // XML date-time, empty for none
    int MustChange = 0;
    QString Rights; // 128 characters, or empty to send only four fields
    bool Locked = false; // refused at logon as a wrong password is
};

class TFakeHxSystem {
public:
    static constexpr qint32 InvalidTokenCode = 10003;
    static constexpr qint32 WrongLoginCode = 3001;
    static constexpr qint32 AlreadyConnectedCode = 3027;

    // Installs the handlers of the system commands into `core`.
    explicit TFakeHxSystem(TFakeHxCore& core);

    // Adds the user, or replaces the one of the same login.
    void AddUser(const TFakeUser& user);
    void RemoveUser(const QString& login);
    std::optional<TFakeUser> FindUser(const QString& login) const;
    // The login of the session that `token` opened; empty for none.
    QString LoginOfToken(const QString& token) const;
    // The page's last-change time (XML date-time in UTC) for the client refresh.
    void SetLastChange(int page, const QString& time);
    void SetPollingState(qint64 runId, int state);
    // Installs a token-checking handler for another command code: a request
    // with a valid token gets `reply`.
    void RequireToken(qint32 code, const QString& reply);

    // The passwords the server deciphered at logon, in order.
    QStringList DecipheredPasswords() const;
    QStringList ActiveTokens() const;
    std::vector<qint64> DeletedRuns() const;
    QStringList ForgottenPasswordRequests() const; // "login/e-mail"
    int RegenerateCount() const;

private:
    QString Logon(const TFakeRequest& request);
    QString Logout(const TFakeRequest& request);
    QString Status(const TFakeRequest& request);
    QString ClientRefresh(const TFakeRequest& request);
    QString PollerStatus(const TFakeRequest& request);
    QString DoPolling(const TFakeRequest& request);
    QString DeleteHisto(const TFakeRequest& request);
    QString ForgotPassword(const TFakeRequest& request);
    bool ValidToken(const TFakeRequest& request) const;
    static QString InvalidToken();

    TFakeHxCore* m_core = nullptr;
    mutable std::mutex m_lock;
    std::map<QString, TFakeUser> m_users;
    std::map<QString, QString> m_sessions; // token → login
    std::map<int, QString> m_lastChange;
    std::map<qint64, int> m_pollings;
    qint64 m_nextPolling = 5000000000LL;
    QStringList m_passwords;
    std::vector<qint64> m_deleted;
    QStringList m_forgotten;
    int m_regenerated = 0;
};

// Deciphers the logon's password fields (Base64 cipher text and vector);
// false when they do not decipher with the logon key.
bool FakeDecipherPassword(const QString& cipherText, const QString& ivText, QString& password);
