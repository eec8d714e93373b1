/*
 * Builds one line of text from two sources: the distribution's name, looked up by key in
 * os-release text, and the kernel's figures from uname. The system is read only in
 * GetOSDescription() and its two small readers; the rest works on the texts passed in. A source
 * that gives nothing shortens the line rather than failing it.
 */
#include "common/system/OSDescription.h"

#include <QFile>
#include <QStringList>

#include <sys/utsname.h>

namespace {

// os-release values follow shell quoting: single quotes are taken literally,
// double quotes and bare words honour backslash escapes.
QString Unquote(const QString& raw)
{
    QString out;
    QChar quote;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A quote opens only outside another one, so "it's" in double quotes keeps its apostrophe.
        if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
            continue;
        }
        if (!quote.isNull() && c == quote) {
            quote = QChar();
            continue;
        }
        // The character after the backslash is taken as it is, so \" adds a quote without closing
        // the value. A backslash at the very end has nothing to escape and is kept.
        if (c == u'\\' && quote != u'\'' && i + 1 < raw.size()) {
            out += raw.at(++i);
            continue;
        }
        out += c;
    }
    return out;
}

QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(64 * 1024);
}

TKernelInfo CurrentKernel()
{
    TKernelInfo k;
    struct utsname u {};
    if (::uname(&u) != 0)
        return k;
    k.SysName = QString::fromLocal8Bit(u.sysname);
    k.Release = QString::fromLocal8Bit(u.release);
    k.Machine = QString::fromLocal8Bit(u.machine);
    return k;
}

QString DistributionName(const QByteArray& osRelease)
{
    const QString pretty = OSReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty())
        return pretty;
    const QString name = OSReleaseValue(osRelease, QStringLiteral("NAME"));
    const QString version = OSReleaseValue(osRelease, QStringLiteral("VERSION"));
    // With only NAME present the join gives "Debian " and the trim drops the space; with neither
    // it gives an empty text.
    return QStringList{name, version}.join(u' ').trimmed();
}

} // namespace

QString OSReleaseValue(const QByteArray& osRelease, const QString& key)
{
    const QStringList lines = QString::fromUtf8(osRelease).split(u'\n');
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(u'#'))
            continue;
        const qsizetype eq = t.indexOf(u'=');
        // The whole key must match, so NAME does not find PRETTY_NAME; lines without "=" or
        // starting with it are skipped. The first match wins.
        if (eq <= 0 || t.left(eq) != key)
            continue;
        return Unquote(t.mid(eq + 1)).trimmed();
    }
    return QString();
}

QString OSDescriptionFrom(const QByteArray& osRelease, const TKernelInfo& kernel)
{
    QString distribution = DistributionName(osRelease);
    // Three empty fields join to two spaces, which simplified() reduces to nothing, so the test
    // below works.
    const QString kernelText =
        QStringList{kernel.SysName, kernel.Release, kernel.Machine}.join(u' ').simplified();
    if (distribution.isEmpty())
        distribution = kernel.SysName.isEmpty() ? QStringLiteral("Linux") : kernel.SysName;
    if (kernelText.isEmpty())
        return distribution;
    return distribution + QStringLiteral(" (") + kernelText + u')';
}

QString GetOSDescription()
{
    QByteArray osRelease = ReadSmallFile(QStringLiteral("/etc/os-release"));
    if (osRelease.isEmpty())
        osRelease = ReadSmallFile(QStringLiteral("/usr/lib/os-release"));
    return OSDescriptionFrom(osRelease, CurrentKernel());
}
