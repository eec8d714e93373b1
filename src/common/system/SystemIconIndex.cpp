/*
 * Numbers MIME types in the order they are first asked for, in one mutex-guarded list for the
 * whole process. The list only grows, so an index stays good until the program ends but may differ
 * in the next run.
 */
#include "common/system/SystemIconIndex.h"

#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace {

const QString kGenericType = QStringLiteral("application/octet-stream");

struct TIconTypes {
    QMutex Lock;
    // The seed holds index 0: the first other type gets 1, and asking for it again gives 1.
    QStringList Types{kGenericType};
};

TIconTypes& IconTypes()
{
    static TIconTypes types;
    return types;
}

} // namespace

int GetSystemIconIndex(const QString& fileName)
{
    const QMimeDatabase database;
    const QString type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    TIconTypes& types = IconTypes();
    QMutexLocker locker(&types.Lock);
    const qsizetype found = types.Types.indexOf(type);
    if (found >= 0)
        return static_cast<int>(found);
    types.Types.append(type);
    return static_cast<int>(types.Types.size() - 1);
}

QString SystemIconTypeName(int index)
{
    TIconTypes& types = IconTypes();
    QMutexLocker locker(&types.Lock);
    return index >= 0 && index < types.Types.size() ? types.Types.at(index) : kGenericType;
}

QString SystemIconThemeName(int index)
{
    const QMimeDatabase database;
    return database.mimeTypeForName(SystemIconTypeName(index)).iconName();
}
