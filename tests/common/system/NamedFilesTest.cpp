/*
 * Feeds ReadNamedFile a table of paths and byte bounds and checks the refusal, the bytes and the
 * time taken for each. A temporary folder supplies the pipe, the ten-byte file, the folder and the
 * missing name, while the devices are the system's own.
 */
#include "common/system/NamedFiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// What a setting may name, each read or refused at once with its reason: a
// pipe without writer and a device are refused before anything waits for
// them, a file past the bound unread.
TEST(NamedFiles, OnlyARegularFileWithinItsBoundIsRead)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString small = dir.filePath(QStringLiteral("small"));
    {
        // Leaving this block closes the file, which flushes its ten bytes before the cases read
        // it.
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    const struct {
        const char* name;
        QString path;
        // The bound is inclusive: the ten-byte file is read with a bound of 10 and refused with 9.
        qint64 bound;
        TNamedFileRefusal refusal;
        QByteArray bytes;
    } cases[] = {
        {"regular file", small, 10, TNamedFileRefusal::None, "0123456789"},
        {"device", QStringLiteral("/dev/null"), 10, TNamedFileRefusal::NotRegular, {}},
        {"past the bound", small, 9, TNamedFileRefusal::TooLarge, {}},
        {"pipe without writer", pipe, 10, TNamedFileRefusal::NotRegular, {}},
        {"device that never ends", QStringLiteral("/dev/zero"), 10, TNamedFileRefusal::NotRegular, {}},
        {"folder", dir.path(), 10, TNamedFileRefusal::NotRegular, {}},
        {"missing", dir.filePath(QStringLiteral("none")), 10, TNamedFileRefusal::Unreadable, {}},
        {"no path", QString(), 10, TNamedFileRefusal::Unreadable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const TNamedFile file = ReadNamedFile(c.path, c.bound);
        // Catches a slow answer; a read that waited for ever would hang the test before this line.
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(file.Refusal, c.refusal) << file.Reason().toStdString();
        EXPECT_EQ(file.Bytes, c.bytes);
        EXPECT_EQ(file.Read(), file.Reason().isEmpty());
    }
}

} // namespace
