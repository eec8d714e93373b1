#pragma once
// Real tinyproxy and apache2 processes for the integration tests: each runs
// on 127.0.0.1 on a free port with private configuration, log and pid files in
// a temporary folder, started and stopped by the test itself (never the
// system's services). When a tool is missing or will not start, Start returns
// false and Reason() says why, so the test can skip.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

quint16 FreeLocalPort();

class TExternalServer {
public:
    virtual ~TExternalServer();
    const QString& Reason() const { return m_reason; }
    quint16 Port() const { return m_port; }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    // The end of the server's own log, for failure messages.
    QString LogTail() const;
    void Stop();

protected:
    // Runs `program` with `arguments` and waits for its port to accept connections.
    bool Launch(const QString& program, const QStringList& arguments, const QString& logName);
    bool Fail(const QString& reason);
    bool WriteFile(const QString& name, const QByteArray& content);

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QString m_reason;
    QString m_logName;
    std::unique_ptr<QProcess> m_process;
};

class TTinyProxy : public TExternalServer {
public:
    // With a user name, the proxy asks for Basic authentication (407).
    bool Start(const QString& user = QString(), const QString& password = QString());
};

struct TApacheRealm {
    QString Path; // "/basic"
    QString Scheme; // "Basic" or "Digest"
    QString Realm;
    QString User;
    QString Password;
};

class TApache : public TExternalServer {
public:
    // Reverse proxy in front of http://127.0.0.1:<backendPort>/ under each
    // realm's path; "/down" forwards to a closed port (the server's own 503 page).
    bool Start(quint16 backendPort, const std::vector<TApacheRealm>& realms);
};
