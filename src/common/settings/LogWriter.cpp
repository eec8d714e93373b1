/*
 * Turns log text into stamped lines and writes them with plain system calls. AppendLogLine holds
 * the lock throughout, creates a missing file with its byte-order mark, then opens it again to
 * write the optional header and the lines. The formatting functions take no lock, so they can be
 * called while it is held.
 */
#include "common/settings/LogWriter.h"

#include "common/text/TextUtils.h"

#include "common/base/Clock.h"
#include "common/system/OSDescription.h"

#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex& LogLock()
{
    static QMutex lock;
    return lock;
}

const QByteArray kBom("\xEF\xBB\xBF");

// The first character of a locale format that is not part of a field.
QChar FirstSeparator(const QString& format, QChar fallback)
{
    // Letters, quotes and blanks are skipped: "dd.MM.yyyy" gives ".", while "HH 'h' mm" holds
    // nothing else and gives the fallback.
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    }
    return fallback;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A call may take only part of the bytes, so the loop goes on from done. An interrupted
        // call is repeated; a result of zero counts as failure, which keeps the loop from
        // spinning.
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int OpenLog(const QByteArray& path, int flags)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The mode
    // matters only when the file is created.
    return ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

const QString& OSDescription()
{
    static const QString text = GetOSDescription();
    return text;
}

} // namespace

QString LogLevelName(unsigned char level)
{
    static const char* const names[] = {"INFO", "WARN", "ERR", "TIME", "DBG"};
    if (level < std::size(names))
        return QString::fromLatin1(names[level]);
    return QString::number(level);
}

QString LogTimeStamp(const QDateTime& when)
{
    const QLocale locale;
    const QChar dateSep = FirstSeparator(locale.dateFormat(QLocale::ShortFormat), u'/');
    const QChar timeSep = FirstSeparator(locale.timeFormat(QLocale::LongFormat), u':');
    const QDate d = when.date();
    const QTime t = when.time();
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    // The order is fixed and only the separators follow the locale: with "M/d/yy", 5 March 2024
    // still gives 05/03/2024.
    return u'[' + two(d.day()) + dateSep + two(d.month()) + dateSep + QString::number(d.year()).rightJustified(4, u'0')
           + u' ' + two(t.hour()) + timeSep + two(t.minute()) + timeSep + two(t.second()) + u']';
}

QByteArray FormatLogLines(unsigned char level, const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    // Taken once, so that all lines of one text carry the same time.
    const QString stamp = LogTimeStamp(TClock::NowDateTime());
    QString withoutLF = text;
    // Removing LF first makes a CR LF pair one break: "a\r\nb" gives the pieces "a" and "b".
    withoutLF.remove(u'\n');
    const QStringList pieces = withoutLF.split(u'\r');
    QString out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        out += stamp;
        out += u'\t';
        if (i == 0)
            out += u'[' + LogLevelName(level) + u']';
        out += u'\t';
        out += TrimBlanks(pieces.at(i));
        out += QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

bool AppendLogLine(unsigned char level, const QString& fileName, const QString& text, const QString& title,
                   bool append)
{
    QMutexLocker locker(&LogLock());
    if (fileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    // lstat examines a link itself, so a dangling link counts as existing and is then refused by
    // OpenLog instead of being created through.
    const bool exists = ::lstat(path.constData(), &st) == 0;
    const bool header = !title.isEmpty() && !exists;
    if (!exists) {
        // O_EXCL makes this fail if the file has appeared since the test, so the mark is not
        // written into a file made elsewhere.
        const int created = OpenLog(path, O_WRONLY | O_CREAT | O_EXCL);
        if (created < 0)
            return false;
        const bool ok = WriteAll(created, kBom);
        ::close(created);
        if (!ok)
            return false;
    }
    const int fd = OpenLog(path, append ? (O_WRONLY | O_APPEND) : (O_WRONLY | O_TRUNC));
    if (fd < 0)
        return false;
    // Truncation drops the mark, so a rewrite puts it back first; appending must not add one in
    // the middle of the file.
    bool ok = append || WriteAll(fd, kBom);
    if (ok && header)
        ok = WriteAll(fd, FormatLogLines(llInfo, title) + FormatLogLines(llInfo, OSDescription()));
    if (ok)
        ok = WriteAll(fd, FormatLogLines(level, text));
    ::close(fd);
    return ok;
}
