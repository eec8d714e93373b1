#pragma once
// Where a failed golden comparison leaves what it produced: beside the test
// executable, in the build tree, whatever folder the test was started from, so
// that a run by hand from the source tree leaves nothing there.

#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString GoldenFailuresDir()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString dir = QFileInfo(exe.canonicalFilePath()).absolutePath();
    const QString out = QDir(dir.isEmpty() ? QDir::tempPath() : dir).filePath(QStringLiteral("golden-failures"));
    QDir().mkpath(out);
    return out;
}
