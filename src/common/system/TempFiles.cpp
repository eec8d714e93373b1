#include "common/system/TempFiles.h"

#include "common/base/HxException.h"
#include "common/system/PlatformFolders.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void RequirePrivateFolder(const QString& folder)
{
    QString error;
    if (!EnsurePrivateFolder(folder, &error))
        throw Exception(error);
}

} // namespace

QString PrivateTempFolder()
{
    const QString folder = PrivateTempFolderPath(TPlatformFolders::FromEnvironment());
    RequirePrivateFolder(folder);
    return folder;
}

QString CreateTempFileName(const QString& folder)
{
    RequirePrivateFolder(folder);
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/~XXXXXX.tmp"));
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600: an existing name is
    // never reused, whoever made it.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        throw Exception(SystemErrorText(errno));
    ::close(fd);
    return QFile::decodeName(pattern);
}

QString CreateTempFileName()
{
    return CreateTempFileName(PrivateTempFolder());
}

QString ExtractResourceToTempFile(const QString& resourcePath, const QString& folder)
{
    QFile resource(resourcePath);
    if (!resource.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Resource not found: ") + resourcePath);
    const QByteArray bytes = resource.readAll();
    const QString name = CreateTempFileName(folder);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        return name;
    }
    const QString error = file.errorString();
    file.close();
    QFile::remove(name);
    throw Exception(error);
}

QString ExtractResourceToTempFile(const QString& resourcePath)
{
    return ExtractResourceToTempFile(resourcePath, PrivateTempFolder());
}
