/*
 * Runs real tinyproxy and Apache processes on the loopback interface for the HTTP tests. Each
 * Start finds the program, picks a port, writes a configuration into the object's temporary folder
 * and hands over to Launch, which waits until the port accepts connections. Failures go through
 * Fail, which keeps the reason and stops whatever was started. The port and the configuration must
 * be in place before Launch, since it polls m_port.
 */
#include "ExternalServers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int kStartWaitMs = 15000;

// Makes one real TCP connection to loopback and closes it at once; a refused connection simply
// gives false.
bool PortAccepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

QString FindProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    // The second search covers /usr/sbin, where daemons are often installed and which an ordinary
    // user's PATH may lack.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return path;
}

} // namespace

// The port field stays zero, so bind lets the kernel choose a port and getsockname reads it back.
// The socket is closed before returning so that the server can bind the same number.
quint16 FreeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

TExternalServer::~TExternalServer()
{
    Stop();
}

// Asks politely first and kills only after five seconds, so it can block for about ten. Resetting
// the pointer makes a repeated call, such as the one from the destructor, do nothing.
void TExternalServer::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

// Returns at most the last 2000 bytes of the log, enough for a failure message, or an empty string
// if the file cannot be opened.
QString TExternalServer::LogTail() const
{
    QFile log(m_dir.filePath(m_logName));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(log.readAll().right(2000));
}

// Always returns false, so callers can record the reason, stop the process and leave in one
// statement.
bool TExternalServer::Fail(const QString& reason)
{
    m_reason = reason;
    Stop();
    return false;
}

bool TExternalServer::WriteFile(const QString& name, const QByteArray& content)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    // Mode 0644 whatever the umask, because the server may read the file under another account.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

// Returns true only once the port accepts a connection. Messages are built before Fail runs, since
// Fail destroys the process they are read from.
bool TExternalServer::Launch(const QString& program, const QStringList& arguments, const QString& logName)
{
    m_logName = logName;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(5000))
        return Fail(program + QStringLiteral(" does not start: ") + m_process->errorString());
    for (int waited = 0; waited < kStartWaitMs; waited += 50) {
        if (PortAccepts(m_port))
            return true;
        // waitForFinished doubles as the 50 ms pause between attempts, up to 300 in all. It also
        // returns false for a process that has already ended, hence the separate state check.
        if (m_process->waitForFinished(50) || m_process->state() == QProcess::NotRunning)
            return Fail(program + QStringLiteral(" stopped at start: ") + QString::fromLocal8Bit(m_process->readAll())
                + LogTail());
    }
    return Fail(program + QStringLiteral(" does not listen: ") + LogTail());
}

bool TTinyProxy::Start(const QString& user, const QString& password)
{
    const QString program = FindProgram(QStringLiteral("tinyproxy"));
    if (program.isEmpty())
        return Fail(QStringLiteral("tinyproxy is not installed"));
    if (!m_dir.isValid())
        return Fail(QStringLiteral("no temporary folder"));
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755); // tinyproxy may drop to "nobody"
    m_port = FreeLocalPort();
    QByteArray conf = "Port " + QByteArray::number(m_port)
        + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
          "Allow 127.0.0.1\nLogLevel Info\nLogFile \""
        + QFile::encodeName(FilePath("tinyproxy.log")) + "\"\nPidFile \"" + QFile::encodeName(FilePath("tinyproxy.pid"))
        + "\"\nDisableViaHeader No\n";
    // Only root can switch accounts, so these lines are left out for an ordinary user.
    if (::geteuid() == 0)
        conf += "User nobody\nGroup nogroup\n";
    if (!user.isEmpty())
        conf += "BasicAuth " + user.toUtf8() + ' ' + password.toUtf8() + '\n';
    // The log is created empty beforehand and then opened to all writers, because after dropping
    // to "nobody" the proxy could not create it in this folder. The chmod must come second, as
    // WriteFile sets 0644.
    if (!WriteFile(QStringLiteral("tinyproxy.log"), QByteArray()))
        return Fail(QStringLiteral("cannot write the log file"));
    ::chmod(QFile::encodeName(FilePath(QStringLiteral("tinyproxy.log"))).constData(), 0666);
    if (!WriteFile(QStringLiteral("tinyproxy.conf"), conf))
        return Fail(QStringLiteral("cannot write the configuration"));
    // With -d tinyproxy stays in the foreground, so m_process remains the server itself and Stop
    // can end it.
    return Launch(program, {QStringLiteral("-d"), QStringLiteral("-c"), FilePath(QStringLiteral("tinyproxy.conf"))},
        QStringLiteral("tinyproxy.log"));
}

bool TApache::Start(quint16 backendPort, const std::vector<TApacheRealm>& realms)
{
    const QString program = FindProgram(QStringLiteral("apache2"));
    const QString modules = QStringLiteral("/usr/lib/apache2/modules");
    // Finding mod_proxy.so also confirms the module folder from which the LoadModule lines are
    // built.
    if (program.isEmpty() || !QFile::exists(modules + QStringLiteral("/mod_proxy.so")))
        return Fail(QStringLiteral("apache2 (with its proxy modules) is not installed"));
    if (!m_dir.isValid())
        return Fail(QStringLiteral("no temporary folder"));
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755); // the server may run as www-data
    m_port = FreeLocalPort();
    const QByteArray dir = QFile::encodeName(m_dir.path());
    const QByteArray backend = "http://127.0.0.1:" + QByteArray::number(backendPort) + "/";
    QByteArray conf = "ServerRoot \"" + dir + "\"\nDefaultRuntimeDir \"" + dir + "\"\nPidFile \"" + dir
        + "/httpd.pid\"\nErrorLog \"" + dir + "/error.log\"\nLogLevel warn\nListen 127.0.0.1:"
        + QByteArray::number(m_port) + "\nServerName 127.0.0.1\nMutex file:" + dir + " default\n";
    for (const char* module : {"mpm_event", "authz_core", "authn_core", "authz_user", "authn_file", "auth_basic",
             "auth_digest", "proxy", "proxy_http"})
        conf += QByteArray("LoadModule ") + module + "_module " + modules.toLatin1() + "/mod_" + module + ".so\n";
    if (::geteuid() == 0)
        conf += "User www-data\nGroup www-data\n";
    // This path is proxied to a freshly picked port on which no backend is started, giving tests a
    // gateway whose upstream does not answer.
    conf += "ProxyRequests Off\n<Location \"/down/\">\nProxyPass \"http://127.0.0.1:"
        + QByteArray::number(FreeLocalPort()) + "/\"\n</Location>\n";
    int index = 0;
    for (const TApacheRealm& r : realms) {
        // Each realm gets its own password file, numbered users0, users1 and so on, so equal user
        // names in different realms do not collide.
        const QByteArray file = "users" + QByteArray::number(index++);
        QByteArray line;
        if (r.Scheme == QLatin1String("Digest")) {
            // Digest files hold user:realm:MD5(user:realm:password) in hex, for example "bob:HX:"
            // and 32 digits. The realm is part of the hash, so it must equal the AuthName written
            // below.
            line = (r.User + u':' + r.Realm + u':').toUtf8()
                + QCryptographicHash::hash(
                    (r.User + u':' + r.Realm + u':' + r.Password).toUtf8(), QCryptographicHash::Md5)
                      .toHex();
        } else {
            // Basic files use the {SHA} form: the 20-byte SHA-1 of the password as 28 base64
            // characters.
            line = r.User.toUtf8() + ":{SHA}"
                + QCryptographicHash::hash(r.Password.toUtf8(), QCryptographicHash::Sha1).toBase64();
        }
        WriteFile(QString::fromLatin1(file), line + '\n');
        // Path is expected without a trailing slash, since one is added here. ProxyPass replaces
        // the matched prefix: with Path "/a", a request for /a/x reaches the backend as /x.
        conf += "<Location \"" + r.Path.toUtf8() + "/\">\nAuthType " + r.Scheme.toUtf8() + "\nAuthName \""
            + r.Realm.toUtf8() + "\"\n";
        if (r.Scheme == QLatin1String("Digest"))
            conf += "AuthDigestProvider file\n";
        conf += "AuthUserFile \"" + dir + '/' + file + "\"\nRequire valid-user\nProxyPass \"" + backend
            + "\"\n</Location>\n";
    }
    if (!WriteFile(QStringLiteral("httpd.conf"), conf))
        return Fail(QStringLiteral("cannot write the configuration"));
    // With -X Apache runs as a single foreground process, so stopping m_process leaves no workers
    // behind.
    return Launch(program, {QStringLiteral("-f"), FilePath(QStringLiteral("httpd.conf")), QStringLiteral("-X")},
        QStringLiteral("error.log"));
}
