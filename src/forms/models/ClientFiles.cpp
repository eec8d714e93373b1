/*
 * Reads a file the user chose under a size cap, and reduces a server's file name to one that can
 * be proposed locally. The reader gives back only the reason of a failure; the caller puts it into
 * kCannotReadFileText together with the file name.
 */
#include "forms/models/ClientFiles.h"

#include "common/lang/LanguageManager.h"

#include <QFile>
#include <QFileInfo>

const TLanguageStrings kCannotReadFileText{u"Impossible de lire le fichier \"%s\":\r%s",
                                           u"Unable to read file \"%s\":\r%s"};
const TLanguageStrings kCannotWriteFileText{u"Impossible de d'écrire le fichier \"%s\":\r%s",
                                            u"Unable to write to file \"%s\":\r%s"};

namespace {

const TLanguageStrings kNotAFile{u"Ce n'est pas un fichier.", u"This is not a file."};
const TLanguageStrings kEmptyFile{u"Le fichier est vide.", u"The file is empty."};
const TLanguageStrings kTooLarge{u"Le fichier dépasse la taille permise (%d octets).",
                                 u"The file is larger than allowed (%d bytes)."};

} // namespace

qint64 MaxFileBytesForRequest(qint64 maxRequestBytes)
{
    // Base64 turns 3 bytes into 4 characters. Dividing first keeps whole groups: 10 characters
    // give 2 * 3 = 6 bytes, which need 8, whereas 10 * 3 / 4 = 7 bytes would need 12.
    return maxRequestBytes / 4 * 3;
}

bool ReadFileWithinCap(const QString& fileName, qint64 maxBytes, QByteArray& bytes, QString& reason)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        // Opened only to fail, which yields the system's own wording for the reason.
        QFile missing(fileName);
        missing.open(QIODevice::ReadOnly);
        reason = missing.errorString();
        return false;
    }
    if (!info.isFile()) {
        reason = LangText(kNotAFile);
        return false;
    }
    if (info.size() > maxBytes) {
        reason = LangTextFmt(kTooLarge, maxBytes);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    // The file may have grown since its size was taken: never more than the cap.
    QByteArray read = file.read(maxBytes + 1);
    // Tested before the emptiness below: a failed read also returns no bytes and would be reported
    // as an empty file.
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    if (read.size() > maxBytes) {
        reason = LangTextFmt(kTooLarge, maxBytes);
        return false;
    }
    if (read.isEmpty()) {
        reason = LangText(kEmptyFile);
        return false;
    }
    // The caller's buffer is touched only here, so after a failure it still holds what it had.
    bytes = std::move(read);
    return true;
}

QString SafeFileBaseName(const QString& serverName)
{
    QString name = serverName;
    // An absent separator gives -1, so the larger index is the last separator of either kind:
    // "a\b/c.xls" gives "c.xls".
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    QString safe;
    // Format characters are invisible and can change the order in which a name is displayed, so
    // they go along with the control characters.
    for (const QChar c : std::as_const(name))
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format && c != u':')
            safe += c;
    // Trimmed before the test below, so that " .. " is caught too.
    safe = safe.trimmed();
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        return {};
    return safe;
}
