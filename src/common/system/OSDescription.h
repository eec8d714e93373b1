#pragma once
// A one-line description of the operating system, written at the head of the log.

#include <QString>

struct TKernelInfo {
    QString SysName;   // "Linux"
    QString Release;   // "6.1.0-18-amd64"
    QString Machine;   // "x86_64"
};

// The distribution's name from /etc/os-release (or /usr/lib/os-release) and the
// kernel from uname, e.g. "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)".
QString GetOSDescription();

// The same text from the contents of an os-release file and kernel figures.
QString OSDescriptionFrom(const QByteArray& osRelease, const TKernelInfo& kernel);

// The value of `key` in os-release text (quotes and backslash escapes removed);
// empty when absent.
QString OSReleaseValue(const QByteArray& osRelease, const QString& key);
