#pragma once
// A file a test writes in its folder, with the permissions it asks for (a
// script the test runs, a document refused for its mode): its path.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QString WriteFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes,
                           QFile::Permissions permissions)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    file.setPermissions(permissions);
    return path;
}
