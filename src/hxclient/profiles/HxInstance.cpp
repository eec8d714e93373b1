#include "hxclient/profiles/HxInstance.h"

#include "common/crypto/PasswordScrambling.h"
#include "common/settings/OmbConfFile.h"
#include "common/system/StagingFiles.h"
#include "common/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Larger files are not profiles; the staging copy refuses them.
constexpr qint64 kMaxProfileSize = 4 * 1024 * 1024;

bool ReadFlag(const TOmbConfFile& file, const QString& key, bool absent)
{
    qint32 value = 0;
    if (!file.ReadInteger(key, value))
        return absent;
    return value != 0;
}

// The scrambled form travels through the ANSI code page in both directions.
QString ScrambledText(const QString& password)
{
    if (password.isEmpty())
        return QString();
    return AnsiToStringCP(ScrambleStoredPassword(password), CP_ANSI);
}

QString UnscrambledText(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    return UnscrambleStoredPassword(StringToAnsiCP(stored, CP_ANSI));
}

// Only the profile folder's last level is made here, private like the files.
bool EnsureFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0;
}

const QString kStagingPrefix = QStringLiteral(".profile-");
const QString kStagingSuffix = QStringLiteral(".tmp");

// The staging copies, and the staging files of the key writes into them.
QRegularExpression StagingPattern()
{
    const QString unique = TStagingFolder::UniquePart();
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kStagingPrefix) + unique + QRegularExpression::escape(kStagingSuffix)
        + QStringLiteral("(\\.") + unique + QStringLiteral(")?")));
}

// A private copy of the current profile (empty when there is none yet) next
// to it, so that the final rename stays within one file system.
QString MakeStagingCopy(const QString& path)
{
    QByteArray old;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly) || current.size() > kMaxProfileSize)
            return QString();
        old = current.readAll();
    }
    QTemporaryFile staging(QFileInfo(path).absolutePath() + u'/' + kStagingPrefix + QStringLiteral("XXXXXX")
                           + kStagingSuffix);
    staging.setAutoRemove(false);
    if (!staging.open())
        return QString();
    const QString stagingPath = staging.fileName();
    if (staging.write(old) != old.size() || !staging.flush()) {
        staging.close();
        QFile::remove(stagingPath);
        return QString();
    }
    return stagingPath;
}

} // namespace

void THxInstance::SelectLogin(const QString& loginName)
{
    LastLogin = Logins.FindByName(loginName);
    if (!LastLogin)
        LastLogin = Logins.Add(loginName);
}

std::unique_ptr<THxInstance> THxInstance::LoadFromFile(const QString& path)
{
    const TOmbConfFile file(path);
    auto instance = std::make_unique<THxInstance>();
    THxInstanceParams& p = instance->Params;
    if (!file.ReadValue(QStringLiteral("Name"), p.Name))
        return nullptr;
    p.UseHTTP = ReadFlag(file, QStringLiteral("UseHTTP"), false);
    if (!file.ReadValue(QStringLiteral("URL"), p.URL) && p.UseHTTP)
        return nullptr;
    if (!file.ReadValue(QStringLiteral("Server"), p.Server) && !p.UseHTTP)
        return nullptr;
    if (!file.ReadInteger(QStringLiteral("Port"), p.Port) && !p.UseHTTP)
        return nullptr;
    p.SecurityMode = ReadFlag(file, QStringLiteral("SecurityMode"), false) ? smTLS : smNone;
    p.UseClientCertificate = ReadFlag(file, QStringLiteral("UseClientCertificate"), false);
    QString stored;
    file.ReadValue(QStringLiteral("CertificatePassword"), stored);
    p.CertificatePassword = UnscrambledText(stored);
    file.ReadValue(QStringLiteral("CertificateFilePath"), p.CertificateFilePath);
    p.CheckCN = ReadFlag(file, QStringLiteral("CheckCN"), true);
    instance->FileName = path;
    instance->ReadLogins(file);
    return instance;
}

void THxInstance::ReadLogins(const TOmbConfFile& file)
{
    qint32 count = 0;
    if (!file.ReadInteger(QStringLiteral("Count"), count))
        return;
    for (qint32 i = 0; i < count; ++i) {
        QString login;
        if (file.ReadValue(QStringLiteral("Login") + QString::number(i), login))
            Logins.Add(login);
    }
    QString last;
    if (file.ReadValue(QStringLiteral("LastLogin"), last))
        LastLogin = Logins.FindByName(last);
}

bool THxInstance::WriteKeys(const QString& path) const
{
    TOmbConfFile file(path);
    const THxInstanceParams& p = Params;
    bool ok = file.WriteValue(QStringLiteral("Name"), p.Name);
    ok = ok && file.WriteInteger(QStringLiteral("UseHTTP"), p.UseHTTP ? 1 : 0);
    ok = ok && file.WriteValue(QStringLiteral("URL"), p.URL);
    ok = ok && file.WriteValue(QStringLiteral("Server"), p.Server);
    ok = ok && file.WriteInteger(QStringLiteral("Port"), p.Port);
    ok = ok && file.WriteInteger(QStringLiteral("SecurityMode"), p.SecurityMode);
    ok = ok && file.WriteInteger(QStringLiteral("UseClientCertificate"), p.UseClientCertificate ? 1 : 0);
    ok = ok && file.WriteInteger(QStringLiteral("CheckCN"), p.CheckCN ? 1 : 0);
    ok = ok && file.WriteValue(QStringLiteral("CertificatePassword"), ScrambledText(p.CertificatePassword));
    ok = ok && file.WriteValue(QStringLiteral("CertificateFilePath"), p.CertificateFilePath);
    if (ok && LastLogin)
        ok = file.WriteValue(QStringLiteral("LastLogin"), LastLogin->LoginName);
    ok = ok && file.WriteInteger(QStringLiteral("Count"), Logins.Count());
    for (int i = 0; ok && i < Logins.Count(); ++i)
        ok = file.WriteValue(QStringLiteral("Login") + QString::number(i), Logins.GetItem(i)->LoginName);
    return ok;
}

bool THxInstance::SaveToFile() const
{
    if (FileName.isEmpty())
        return true;
    if (!EnsureFolderOf(FileName))
        return false;
    // Held until the copy is renamed: another process's clean-up must not
    // take it for a leftover.
    const TStagingFolder folder(QFileInfo(FileName).absolutePath(), false);
    folder.RemoveLeftovers(StagingPattern());
    const QString staging = MakeStagingCopy(FileName);
    if (staging.isEmpty())
        return false;
    if (!WriteKeys(staging)
        || std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(FileName).constData()) != 0) {
        QFile::remove(staging);
        return false;
    }
    return true;
}

void THxInstance::RemoveStagingFiles(const QString& folder)
{
    TStagingFolder(folder, false).RemoveLeftovers(StagingPattern());
}
