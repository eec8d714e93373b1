/*
 * Reads and rewrites a text file of key=value lines. A read parses the whole file into two
 * parallel lists; a write loads them, replaces or adds one pair and writes everything back.
 * Parsing drops lines that are not pairs, so a rewrite does not keep them, while the order of the
 * pairs stays. Nothing is cached between calls.
 */
#include "common/settings/OmbConfFile.h"

#include "common/text/NumberText.h"
#include "common/text/TextUtils.h"

#include "common/base/HxException.h"
#include "common/system/AtomicFile.h"
#include "common/text/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <limits>
#include <sys/stat.h>

namespace {

// A profile is a few hundred bytes; a far larger file is not read.
constexpr qint64 kMaxConfFileSize = 4 * 1024 * 1024;

// Every rewrite of a conf file runs under this one lock.
QMutex& ConfFileLock()
{
    static QMutex lock;
    return lock;
}

bool ContainsLineBreak(const QString& s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

} // namespace

QString TOmbConfFile::DecodeText(const QByteArray& bytes)
{
    // Files written by WriteValue take this branch, since it puts this mark first.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    return AnsiToStringCP(bytes, CP_1252);
}

bool TOmbConfFile::TryStrToInt(const QString& text, qint32& value)
{
    // The leading :: selects the free function; without it the call would find this member and
    // recurse without end.
    return ::TryStrToInt(text, value);
}

TOmbConfFile::TPairs TOmbConfFile::LoadPairs() const
{
    TPairs pairs;
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxConfFileSize)
        return pairs;
    const QString text = DecodeText(f.readAll());
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& raw : normalized.split(u'\n')) {
        const QString line = TrimBlanks(raw);
        // The first "=" splits the line: "Url = a=b" gives the key "Url" and the value " a=b".
        // Blanks after the sign are kept, but those at the end of the line are already trimmed.
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || eq < 0)
            continue;
        const QString key = TrimBlanks(line.left(eq));
        if (key.isEmpty())
            continue;
        pairs.Keys << key;
        pairs.Values << line.mid(eq + 1);
    }
    return pairs;
}

bool TOmbConfFile::ReadValue(const QString& key, QString& value) const
{
    // A missing key leaves the value empty. A key with nothing after its "=" gives an empty value
    // too, so only the result tells the two apart.
    value.clear();
    const TPairs pairs = LoadPairs();
    for (qsizetype i = 0; i < pairs.Keys.size(); ++i) {
        // The first match wins here and in WriteValue, so with a duplicate key the pair that is
        // changed is also the one read back.
        if (pairs.Keys.at(i).compare(key, Qt::CaseInsensitive) == 0) {
            value = pairs.Values.at(i);
            return true;
        }
    }
    return false;
}

bool TOmbConfFile::ReadInteger(const QString& key, qint32& value) const
{
    QString text;
    return ReadValue(key, text) && TryStrToInt(text, value);
}

// Returns false before touching the disk when the key is blank or the pair could not be read back
// as one line. A key already present keeps its place and its spelling; a new one goes to the end.
bool TOmbConfFile::WriteValue(const QString& key, const QString& value)
{
    // A line break (or an "=" in the key) would change the pairs read back.
    if (TrimBlanks(key).isEmpty() || key.contains(u'=') || ContainsLineBreak(key) || ContainsLineBreak(value))
        return false;
    TPairs pairs = LoadPairs();
    bool replaced = false;
    for (qsizetype i = 0; i < pairs.Keys.size() && !replaced; ++i) {
        if (pairs.Keys.at(i).compare(key, Qt::CaseInsensitive) == 0) {
            pairs.Values[i] = value;
            replaced = true;
        }
    }
    if (!replaced) {
        pairs.Keys << key;
        pairs.Values << value;
    }
    // Only the last folder level is created; it is kept private.
    const QFileInfo info(m_fileName);
    const QString folder = info.absolutePath();
    // For /a/b/x.conf, /a must already exist; /a/b is made when missing, and a failure to make it
    // fails the write.
    if (!QFileInfo::exists(folder) && (!QFileInfo::exists(QFileInfo(folder).absolutePath())
                                       || ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0))
        return false;

    QMutexLocker locker(&ConfFileLock());
    // The lists are joined by index below, so unequal lengths would pair keys with the wrong
    // values or read past the end.
    HX_ASSERT(pairs.Keys.size() == pairs.Values.size(), QStringLiteral("Common\\UOmbModule"), 305);
    QString text;
    for (qsizetype i = 0; i < pairs.Keys.size(); ++i)
        text += pairs.Keys.at(i) + u'=' + pairs.Values.at(i) + QStringLiteral("\r\n");
    // The mark makes DecodeText take the bytes as UTF-8; without it they would be read as
    // Windows-1252 and accented letters would come back wrong.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return WritePrivateFileAtomically(m_fileName, bytes);
}

bool TOmbConfFile::WriteInteger(const QString& key, qint32 value)
{
    return WriteValue(key, QString::number(value));
}
